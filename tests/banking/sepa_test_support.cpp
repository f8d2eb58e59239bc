/*
 * Builds fixed inputs for the SEPA writer tests and reads the writer's output back. sepaRequest
 * and sepaInvoice fill each field with fixed values, the clock reading included, so two runs write
 * the same bytes and tests change single fields. readSepaFile parses the XML with Qt's DOM into
 * SepaFileFigures, and centsOf turns its texts into integer cents. schemaErrors hands the bytes to
 * the external xmllint program through a temporary file.
 */
#include "tests/banking/sepa_test_support.h"

#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace velmora::test {

using namespace velmora::banking;

// The filter entry follows the scheme through filterEntryFor; tests that want a mismatch overwrite
// filterEntry afterwards.
SepaRequest sepaRequest(SepaScheme scheme, SepaSequenceType sequence)
{
    SepaRequest r;
    r.presenterName = QStringLiteral("EMPRESA DE PRUEBA S.L.");
    r.presenterNIF = QStringLiteral("B12345678");
    r.presenterSuffix = QStringLiteral("000");
    r.iban = QStringLiteral("ES91 2100 0418 4502 0005 1332");
    r.date = QDate(2024, 5, 1);
    r.sequenceType = sequence;
    r.scheme = scheme;
    r.filterEntry = filterEntryFor(scheme);
    r.companyCountry = QStringLiteral("ES");
    r.creditorBIC = QStringLiteral("CAIXESBBXXX");
    // A fixed clock, so time-based identifiers and generated mandate references are the same on
    // every run.
    r.now = QDateTime(QDate(2024, 5, 1), QTime(9, 46, 40), Qt::LocalTime);
    return r;
}

SepaInvoice sepaInvoice(const QString& number, const QDate& date, double total, const QString& name)
{
    SepaInvoice inv;
    inv.number = number;
    inv.date = date;
    inv.customerId = QStringLiteral("000042");
    inv.name = name;
    inv.account = QStringLiteral("ES7921000813610123456789");
    inv.bic = QStringLiteral("CAIXESBBXXX");
    inv.total = total;
    inv.countryCode = QStringLiteral("ES");
    return inv;
}

QString schemaErrors(const QByteArray& xml, bool* skipped)
{
    *skipped = false;
    // A missing schema is reported as an error, not a skip; only a missing xmllint sets skipped.
    const QString schema = QStringLiteral(VELMORA_BANKING_TEST_DATA "/pain.008.001.02.xsd");
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!QFileInfo::exists(schema))
        return QStringLiteral("missing schema ") + schema;
    if (xmllint.isEmpty()) {
        *skipped = true;
        return QString();
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/sepa-XXXXXX.xml"));
    if (!file.open())
        return QStringLiteral("cannot write a temporary file");
    file.write(xml);
    // Closed so all bytes reach disk before xmllint opens the file by name; the file is removed
    // when `file` leaves scope.
    file.close();
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file.fileName()});
    p.waitForFinished(120000);
    // Both streams are joined because xmllint prints its validation messages on standard error.
    const QString output = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
    // A crash or any non-zero exit fails; if xmllint printed nothing, a fixed text keeps the
    // result non-empty.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("xmllint failed") : output;
    return QString();
}

namespace {

// Takes the first match at each step; a missing step yields a null element whose text is empty, so
// absent fields read as empty strings.
QString childText(const QDomElement& parent, const QString& path)
{
    QDomElement e = parent;
    for (const QString& name : path.split(QLatin1Char('/')))
        e = e.firstChildElement(name);
    return e.text();
}

} // namespace

SepaFileFigures readSepaFile(const QByteArray& xml)
{
    SepaFileFigures f;
    QDomDocument doc;
    QString message;
    int line = 0, column = 0;
    // On a parse failure only error is filled, as "message at line:column".
    if (!doc.setContent(xml, true, &message, &line, &column)) {
        f.error = QStringLiteral("%1 at %2:%3").arg(message).arg(line).arg(column);
        return f;
    }
    const QDomElement root = doc.documentElement().firstChildElement(QStringLiteral("CstmrDrctDbtInitn"));
    const QDomElement header = root.firstChildElement(QStringLiteral("GrpHdr"));
    f.messageId = childText(header, QStringLiteral("MsgId"));
    f.creationDateTime = childText(header, QStringLiteral("CreDtTm"));
    f.headerCount = childText(header, QStringLiteral("NbOfTxs"));
    f.headerSum = childText(header, QStringLiteral("CtrlSum"));
    for (QDomElement pi = root.firstChildElement(QStringLiteral("PmtInf")); !pi.isNull();
         pi = pi.nextSiblingElement(QStringLiteral("PmtInf"))) {
        SepaFileFigures::Block b;
        b.id = childText(pi, QStringLiteral("PmtInfId"));
        b.count = childText(pi, QStringLiteral("NbOfTxs"));
        b.sum = childText(pi, QStringLiteral("CtrlSum"));
        b.date = childText(pi, QStringLiteral("ReqdColltnDt"));
        b.scheme = childText(pi, QStringLiteral("PmtTpInf/LclInstrm/Cd"));
        b.sequence = childText(pi, QStringLiteral("PmtTpInf/SeqTp"));
        // The lists are parallel: index i of each describes the i-th DrctDbtTxInf, since a missing
        // child still appends an empty string.
        for (QDomElement tx = pi.firstChildElement(QStringLiteral("DrctDbtTxInf")); !tx.isNull();
             tx = tx.nextSiblingElement(QStringLiteral("DrctDbtTxInf"))) {
            b.amounts << childText(tx, QStringLiteral("InstdAmt"));
            b.endToEnd << childText(tx, QStringLiteral("PmtId/EndToEndId"));
            b.mandates << childText(tx, QStringLiteral("DrctDbtTx/MndtRltdInf/MndtId"));
            b.signatures << childText(tx, QStringLiteral("DrctDbtTx/MndtRltdInf/DtOfSgntr"));
            b.names << childText(tx, QStringLiteral("Dbtr/Nm"));
            b.ibans << childText(tx, QStringLiteral("DbtrAcct/Id/IBAN"));
            b.bics << childText(tx, QStringLiteral("DbtrAgt/FinInstnId/BIC"));
        }
        f.blocks << b;
    }
    return f;
}

qint64 centsOf(const QString& amount)
{
    // "1.5" gives 1 and "5" padded to "50", so 150; "2" pads to "00", giving 200; digits past the
    // second are dropped, so "1.005" gives 100.
    const QStringList parts = amount.split(QLatin1Char('.'));
    const qint64 units = parts.value(0).toLongLong();
    const QString decimals = (parts.value(1) + QStringLiteral("00")).left(2);
    return units * 100 + decimals.toLongLong();
}

qint64 centsOf(const QStringList& amounts)
{
    qint64 sum = 0;
    for (const QString& a : amounts)
        sum += centsOf(a);
    return sum;
}

} // namespace velmora::test
