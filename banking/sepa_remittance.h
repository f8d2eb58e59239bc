#pragma once
// The remittance of the receipts window's SEPA page: the page's values and the marked
// invoices turned into a direct-debit file, with what the writer refuses worded for
// the user. velmora-cli sepa takes the same path.

#include "banking/sepa_request.h"
#include "banking/sepa_writer.h"
#include "data/database.h"
#include "data/result.h"

#include <QString>
#include <QStringList>

namespace velmora::banking {

// Writes the file of the invoices `numbers` (ID_INGRESOS, in any order: the file lists
// them by date and number) with the page's `request` (its invoices are ignored) into
// `path`, atomically. Before anything is written it refuses:
//  - a Spanish creditor whose NIF has a wrong check character (the bank would return
//    the whole remittance for its creditor identifier);
//  - an invoice whose account to charge is the company's own (an invoice paid by
//    transfer carries the company's account for the customer to pay into; a debit of
//    it would charge the company, not the customer);
//  - every value the writer refuses, in a message that names the invoice and, in the
//    user's words, the field.
Result<SepaFileSummary> writeRemittance(Database& db, SepaRequest request, const QStringList& numbers,
                                        const QString& path);

// A refusal of the writer as the user reads it: the invoice and the field in words
// ("La factura 24F00003 no tiene una cuenta IBAN válida..."); any other Error as it is.
Error remittanceError(const Error& writerError);

} // namespace velmora::banking
