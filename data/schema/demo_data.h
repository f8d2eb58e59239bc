#pragma once
// The demo company a newcomer sees at once (`velmora-cli init DIR --demo`, the README's
// start command): the company's own data, customers and suppliers with valid NIFs and
// IBANs, products with their VAT rates, and sales invoices, purchase invoices and
// quotes of the previous and the current year, with every amount computed exactly.

#include "data/database.h"
#include "data/result.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

namespace velmora {

// One demo document as a user would type it: its number, date and party, its lines
// (product, quantity, line discount in percent), its conditions, the account it names
// and the columns of its kind. The amounts are the writer's to compute.
struct DemoLine {
    QString product;
    double quantity = 1;
    double discount = 0;
};

struct DemoDocument {
    QString table;        // INGRESOS, GASTOS, PRESUPUESTOS, INGRESOS_PROGRAMADOS
    QString number;
    QDate date;
    QString partyColumn;  // ID_CLIENTES or ID_PROVEEDORES
    QString partyKey;
    QList<DemoLine> lines;
    double discount = 0;  // of the whole document, percent
    bool conRE = false;
    bool conIRPF = false;
    double irpf = 0;
    bool paid = false;
    QString account;      // NumeroCuenta and BIC written on the document
    QString bic;
    QList<QPair<QString, QVariant>> extra;
};

// Writes one demo document; the program's own writer is the document session
// (documents/demo_documents.h), which computes the amounts with the document script.
using DemoDocumentWriter = std::function<Status(const DemoDocument&)>;

// Fills a freshly upgraded company (tables and seed data present, no customers yet) in
// one transaction. Documents are dated in the year before `today` and in the current year
// up to `today`, and numbered as the program numbers them (YY + kind letter + series +
// five-digit counter). A company that already has customers is refused untouched.
//
// Without a writer the documents are stored here, their amounts computed in whole
// cents by the same rules as the shipped document script (the fixtures of the storage
// and report tests, which have no script host, use this).
Status insertDemoData(Database& db, const QDate& today = QDate::currentDate(),
                      const DemoDocumentWriter& writeDocument = {});

// Amounts of one demo document, in cents, as they are stored. Public so that the tests can
// recompute a stored document with the same rule and so that the rule is written once:
// line = quantity × price × (100 − discount) / 100, rounded half-up to the cent;
// each VAT group's base is the sum of its lines × (100 − document discount) / 100,
// rounded half-up; the document discount is what the bases lost; VAT, surcharge and
// withholding are rounded half-up per group; TOTAL adds them.
namespace demo {

// Half-up (away from zero) integer division: the cent rounding of every demo amount.
qint64 divRoundHalfUp(qint64 numerator, qint64 denominator);

// quantity in hundredths, price in cents, discount in hundredths of a percent.
qint64 lineAmountCents(qint64 quantityHundredths, qint64 priceCents, qint64 discountBasisPoints);

// base × rate, rate in hundredths of a percent (21 % = 2100).
qint64 percentOfCents(qint64 baseCents, qint64 rateBasisPoints);

} // namespace demo

} // namespace velmora
