#pragma once
// The SEPA direct-debit initiation file (ISO 20022 pain.008.001.02) of a selection of
// sales invoices: one group header, one payment-information block for each run of
// invoices with the same date, one transaction per invoice collecting its TOTAL.
//
// The whole request is checked before a byte is written: a value the schema or the
// banks refuse (an IBAN or BIC out of format, IBAN check digits that do not add up, an
// empty name, an amount outside 0.01..999999999.99) is an Error naming the invoice, and
// an empty selection is an Error too, so the user never gets a file the bank sends back.
// Files are UTF-8, as their XML declaration says, with lines ended by CR LF.

#include "banking/sepa_request.h"
#include "data/result.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

namespace velmora::banking {

// Errors carry their values in `args`: a refused request value gives {element, value}
// ("IBAN", "ES12"), a refused invoice value {invoice number, element, value}.
bool isRefusedRequestValue(const Error& error);
bool isRefusedInvoiceValue(const Error& error);

// What a written file holds, for the caller's confirmation.
struct SepaFileSummary {
    int transactions = 0;
    int paymentBlocks = 0;
    qint64 totalCents = 0;
    QString messageId;
};

// Checks the request and writes the file to `device` (open for writing). Nothing is
// written when the check fails.
Result<SepaFileSummary> writeSepaDirectDebit(const SepaRequest& request, QIODevice& device);

// The same into `path`, atomically: on any failure the previous file, if any, is left
// as it was and no partial file remains.
Result<SepaFileSummary> writeSepaDirectDebitFile(const SepaRequest& request, const QString& path);

// The file's bytes, for tests and previews.
Result<QByteArray> sepaDirectDebitBytes(const SepaRequest& request);

} // namespace velmora::banking
