#pragma once
// Shared by the SEPA tests: a request with valid creditor data, invoices made from a
// few fields, the schema check by xmllint, and the parsed figures of a written file.

#include "banking/sepa_request.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmora::test {

// A valid creditor (NIF B12345678, suffix 000, a Spanish IBAN and BIC, country ES),
// presentation date 2024-05-01, written at 2024-05-01 09:46:40 local time.
banking::SepaRequest sepaRequest(banking::SepaScheme scheme = banking::SepaScheme::CORE,
                                 banking::SepaSequenceType sequence = banking::SepaSequenceType::OOFF);

// An invoice of a Spanish customer with a valid IBAN and BIC.
banking::SepaInvoice sepaInvoice(const QString& number, const QDate& date, double total,
                                 const QString& name = QStringLiteral("Cliente de prueba"));

// xmllint's verdict on `xml` against pain.008.001.02.xsd (tests/banking/data): empty when
// it validates, otherwise its messages. `skipped` is set when xmllint is missing.
QString schemaErrors(const QByteArray& xml, bool* skipped);

// What the file says, read back with an XML parser.
struct SepaFileFigures {
    QString error;            // parse error, empty when well-formed
    QString messageId;
    QString creationDateTime;
    QString headerCount;      // GrpHdr/NbOfTxs
    QString headerSum;        // GrpHdr/CtrlSum
    struct Block {
        QString id, count, sum, date, scheme, sequence;
        QStringList amounts, endToEnd, mandates, signatures, names, ibans, bics;
    };
    QList<Block> blocks;
};
SepaFileFigures readSepaFile(const QByteArray& xml);

// Sum of decimal texts with two decimals, in cents ("1.50" + "2" = 350).
qint64 centsOf(const QStringList& amounts);
qint64 centsOf(const QString& amount);

} // namespace velmora::test
