#pragma once
// The demo company a newcomer sees at once (`velmora-cli init DIR --demo`, the README's
// start command): the company's own data, customers and suppliers with valid NIFs and
// IBANs, products with their VAT rates, and sales invoices, purchase invoices and
// quotes of the previous and the current year, with every amount computed exactly.

#include "data/database.h"
#include "data/result.h"

#include <QDate>

namespace velmora {

// Fills a freshly upgraded company (tables and seed data present, no customers yet) in
// one transaction. Documents are dated in the year before `today` and in the current year
// up to `today`, and numbered as the program numbers them (YY + kind letter + series +
// five-digit counter). A company that already has customers is refused untouched.
Status insertDemoData(Database& db, const QDate& today = QDate::currentDate());

// Amounts of one demo document, in cents, as they are stored. Public so that the tests can
// recompute a stored document with the same rule and so that the rule is written once:
// line = quantity × price × (100 − discount) / 100, rounded half-up to the cent;
// each VAT group's base is the sum of its lines less the document discount (rounded per
// group); VAT, surcharge and withholding are rounded half-up per group; TOTAL adds them.
namespace demo {

// Half-up (away from zero) integer division: the cent rounding of every demo amount.
qint64 divRoundHalfUp(qint64 numerator, qint64 denominator);

// quantity in hundredths, price in cents, discount in hundredths of a percent.
qint64 lineAmountCents(qint64 quantityHundredths, qint64 priceCents, qint64 discountBasisPoints);

// base × rate, rate in hundredths of a percent (21 % = 2100).
qint64 percentOfCents(qint64 baseCents, qint64 rateBasisPoints);

} // namespace demo

} // namespace velmora
