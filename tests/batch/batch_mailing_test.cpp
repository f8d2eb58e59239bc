// The rules of batch mailing and printing on a demo company: delivery through one
// connection with failures listed instead of stopping the run, the stop rule, the
// preview setting left as stored, filters as bound values, copies in a row, and
// velmora-cli mail-batch.

#include "batch_test_company.h"

#include "data/recordset/field.h"
#include "reports/batch/batch_mailing.h"
#include "reports/batch/batch_printing.h"
#include "result_assert.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using velmora::test::BatchCompany;
using namespace Qt::StringLiterals;

namespace {

// A filter covering all of 2030. The tests expect every invoice added by BatchCompany to fall
// inside it.
BatchFilter year2030()
{
    BatchFilter f;
    f.from = QDate(2030, 1, 1);
    f.to = QDate(2030, 12, 31);
    return f;
}

// Reads NoVistaPrevia from the configuracion table itself, not from the settings held in memory,
// so the stored value can be told apart from the in-memory one. A failed read adds a failure and
// gives an invalid QVariant.
QVariant storedNoPreview(BatchCompany& c)
{
    Result<QVariant> v = c.company.db().scalar(QStringLiteral("SELECT NoVistaPrevia FROM configuracion"));
    EXPECT_TRUE(v.ok());
    return v.ok() ? *v : QVariant();
}

} // namespace

TEST(BatchMailing, DeliversOverOneConnectionAndListsWhatCouldNotBeSent)
{
    BatchCompany c;
    // T01 has no mail address; T02's address is one the test server refuses. Of the 20 invoices,
    // only those at index 6 and 13 go to them; the rest go to customer 001.
    c.addCustomer(QStringLiteral("T01"), QString());
    c.addCustomer(QStringLiteral("T02"), QStringLiteral("rechazo@example.com"));
    QStringList customers(20, QStringLiteral("001"));
    customers[6] = QStringLiteral("T01");
    customers[13] = QStringLiteral("T02");
    const QStringList keys = c.addInvoices(20, customers);
    const QVariant stored = storedNoPreview(c);
    const bool inMemory = c.dm.QueryConfiguracion().flag(QStringLiteral("NoVistaPrevia"));

    BatchMailing run(c.dm);
    bool previewOffDuringRun = true;
    // Sampled at every document, so the in-memory preview flag must be on for the whole run.
    run.onDocument = [&](int, const QString&) {
        previewOffDuringRun = previewOffDuringRun && c.dm.QueryConfiguracion().flag(QStringLiteral("NoVistaPrevia"));
    };
    ASSERT_TRUE(run.start(year2030()).ok());
    run.runToEnd();

    EXPECT_FALSE(run.running());
    ASSERT_EQ(run.processedCount(), 20);
    // 18 is 20 minus the two that could not be sent. The run carries on past both failures instead
    // of stopping.
    EXPECT_EQ(run.sentCount(), 18);
    // One connection for the whole run, the refused recipient included.
    EXPECT_EQ(run.connectionsOpened(), 1);
    EXPECT_EQ(c.server.received().size(), 18);
    const MailOutcome& noAddress = run.outcomes()[6];
    EXPECT_EQ(noAddress.key, keys[6]);
    EXPECT_FALSE(noAddress.sent);
    // No PDF is left in the data folder for the invoice whose customer has no address.
    EXPECT_FALSE(QFileInfo::exists(c.company.dir.filePath(keys[6] + QStringLiteral(".pdf"))));
    const MailOutcome& refused = run.outcomes()[13];
    EXPECT_EQ(refused.address, QStringLiteral("rechazo@example.com"));
    EXPECT_FALSE(refused.sent);
    // The refusal keeps the server's 550 reply in its error message.
    EXPECT_TRUE(refused.error.message().contains(QStringLiteral("550"))) << refused.error.message().toStdString();
    // Each sent document leaves its PDF in the data folder; markers are filled from the row.
    EXPECT_TRUE(QFileInfo(c.company.dir.filePath(keys[0] + QStringLiteral(".pdf"))).size() > 0);
    const QJsonObject first = c.server.received().first();
    // The subject is "Factura " plus the invoice key, and the body marker is filled from the first
    // row.
    EXPECT_EQ(test::header(first, QStringLiteral("subject")), QStringList{QStringLiteral("Factura ") + keys[0]});
    EXPECT_TRUE(test::partText(first, QStringLiteral("text/plain")).contains(QStringLiteral("Cliente de la factura 1")));

    EXPECT_TRUE(previewOffDuringRun);
    // After the run, the in-memory flag is back to its earlier value, and the stored column was
    // never changed.
    EXPECT_EQ(c.dm.QueryConfiguracion().flag(QStringLiteral("NoVistaPrevia")), inMemory);
    EXPECT_EQ(storedNoPreview(c), stored);
}

TEST(BatchMailing, StopDuringTheFourthDocumentEndsAfterTheFifth)
{
    BatchCompany c;
    c.addInvoices(10);
    BatchMailing run(c.dm);
    // A stop requested from inside onDocument at position 4 ends the run only after one more
    // document. Five are processed and sent, all over one connection.
    run.onDocument = [&](int position, const QString&) {
        if (position == 4)
            run.requestStop();
    };
    ASSERT_TRUE(run.start(year2030()).ok());
    run.runToEnd();
    EXPECT_FALSE(run.running());
    EXPECT_EQ(run.processedCount(), 5);
    EXPECT_EQ(run.sentCount(), 5);
    EXPECT_EQ(run.connectionsOpened(), 1);
    EXPECT_EQ(c.server.received().size(), 5);
}

TEST(BatchMailing, SalesInvoicesGoOutSigned)
{
    // Skipped when openssl or the built signing library is missing, since the certificate and the
    // signature need both.
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "openssl not installed";
    if (!QFileInfo::exists(QStringLiteral(VELMORA_SIGNING_LIB_DIR "/libqPDF.so.1")))
        GTEST_SKIP() << "libqPDF not built";
    BatchCompany c;
    const QStringList keys = c.addInvoices(2);
    const QString keyPem = c.company.dir.filePath(QStringLiteral("k.pem"));
    const QString certPem = c.company.dir.filePath(QStringLiteral("c.pem"));
    const QString p12 = c.company.dir.filePath(QStringLiteral("c.p12"));
    // Builds a self-signed RSA certificate valid for two days, then packs it with its key into a
    // PKCS#12 file protected by "clave". Both files go into the settings before the run starts.
    for (const QStringList& args :
         {QStringList{u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, keyPem, u"-out"_s,
                      certPem, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=Velmora prueba"_s},
          QStringList{u"pkcs12"_s, u"-export"_s, u"-inkey"_s, keyPem, u"-in"_s, certPem, u"-out"_s, p12,
                      u"-passout"_s, u"pass:clave"_s}}) {
        QProcess ssl;
        ssl.start(QStringLiteral("openssl"), args);
        ASSERT_TRUE(ssl.waitForFinished(60000));
        ASSERT_EQ(ssl.exitCode(), 0) << ssl.readAllStandardError().toStdString();
    }
    ASSERT_OK(c.dm.QueryConfiguracion().post(
        {{u"FirmaCertificado"_s, p12}, {u"FirmaCertificadoPassword"_s, u"clave"_s}}));

    BatchMailing run(c.dm, BatchMailOptions{{QStringLiteral(VELMORA_SIGNING_LIB_DIR)}});
    ASSERT_TRUE(run.start(year2030()).ok());
    run.runToEnd();
    ASSERT_EQ(run.sentCount(), 2);
    EXPECT_FALSE(run.outcomes()[0].signatureRefused);
    // The PDF left in the data folder is signed, and it is the one the mail carried.
    QFile pdf(c.company.dir.filePath(keys[0] + QStringLiteral(".pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // /ByteRange is the entry a PDF signature dictionary carries, so its presence shows the file
    // was signed.
    EXPECT_TRUE(bytes.contains("/ByteRange"));
    QStringList attached;
    // Collects the SHA-256 the test server recorded for each attachment. There must be exactly
    // one, equal to the hash of the signed file on disk.
    for (const QJsonValue& p : c.server.received().first().value(QStringLiteral("parts")).toArray())
        if (p.toObject().value(QStringLiteral("disposition")).toString() == QLatin1String("attachment"))
            attached << p.toObject().value(QStringLiteral("sha256")).toString();
    EXPECT_EQ(attached, QStringList{QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())});
}

TEST(BatchMailing, SettingsThatCannotSendStartNothing)
{
    BatchCompany c;
    c.addInvoices(2);
    // An empty SMTP server. The settings are reopened so the in-memory copy sees it. start must
    // fail, leave nothing running and leave the preview flag off.
    c.company.exec(QStringLiteral("UPDATE configuracion SET SMTPServidor = ''"));
    ASSERT_TRUE(c.dm.QueryConfiguracion().open(c.company.db()).ok());
    BatchMailing run(c.dm);
    EXPECT_FALSE(run.start(year2030()).ok());
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(c.dm.QueryConfiguracion().flag(QStringLiteral("NoVistaPrevia")));
}

TEST(BatchFilter, ValuesAreBoundAndTheLastDayCountsWhole)
{
    BatchCompany c;
    const QStringList keys = c.addInvoices(5);
    c.company.exec(QStringLiteral("UPDATE INGRESOS SET Pagado = true WHERE ID_INGRESOS = :k"), {{QStringLiteral("k"), keys[1]}});
    c.company.exec(QStringLiteral("UPDATE INGRESOS SET Nombre = 'O''Brien & Co' WHERE ID_INGRESOS = :k"),
                   {{QStringLiteral("k"), keys[3]}});
    struct Case {
        const char* what;
        BatchFilter filter;
        QStringList expected;
    };
    BatchFilter lastDay = year2030();
    // A final date of 2030-01-02 must still include the invoice stored at 10:30 that day. Together
    // with the earlier one, that gives the first two keys.
    lastDay.to = QDate(2030, 1, 2); // stored at 10:30 that day
    BatchFilter range = year2030();
    range.firstNumber = keys[1];
    range.lastNumber = keys[2];
    BatchFilter quoted = year2030();
    quoted.name = QStringLiteral("O'Brien");
    BatchFilter injected = year2030();
    // Bound as a value, this text matches no customer name. If pasted into the SQL, the OR 1=1
    // would match every row.
    injected.name = QStringLiteral("' OR 1=1 --");
    BatchFilter paid = year2030();
    paid.paid = PaidFilter::Paid;
    BatchFilter pending = year2030();
    pending.paid = PaidFilter::Pending;
    const Case cases[] = {
        {"final date includes its whole day", lastDay, keys.mid(0, 2)},
        {"number range", range, keys.mid(1, 2)},
        {"name with a quote", quoted, {keys[3]}},
        {"name that is SQL", injected, {}},
        {"paid", paid, {keys[1]}},
        {"pending", pending, {keys[0], keys[2], keys[3], keys[4]}},
    };
    // The print list and the mailing query must select the same invoices for each filter. The
    // print list is compared key by key; the mailing query only by count.
    for (const Case& t : cases) {
        Result<QStringList> printed = batchDocumentKeys(c.dm, t.filter);
        ASSERT_TRUE(printed.ok()) << t.what;
        EXPECT_EQ(*printed, t.expected) << t.what;
        Result<std::unique_ptr<recordset::Query>> mailed = openMailingList(c.dm, t.filter);
        ASSERT_TRUE(mailed.ok()) << t.what;
        EXPECT_EQ((*mailed)->recordCount(), t.expected.size()) << t.what;
    }
}

TEST(BatchPrinting, CopiesOfADocumentComeInARowAndAFailingPrinterEndsTheRun)
{
    BatchCompany c;
    const QStringList keys = c.addInvoices(2);
    QStringList jobs;
    const auto recording = [&](const PreparedReport& pages, const QString& name) {
        EXPECT_GT(pages.pageCount(), 0);
        jobs << name;
        return Status::success();
    };
    Result<BatchPrintResult> r = printBatch(c.dm, year2030(), 3, recording);
    ASSERT_TRUE(r.ok());
    // Three copies of the first invoice are printed before any copy of the second.
    EXPECT_EQ(jobs, (QStringList{keys[0], keys[0], keys[0], keys[1], keys[1], keys[1]}));
    EXPECT_EQ(r->printed, keys);

    jobs.clear();
    // The first failed job ends the run. The result is still ok, but marked stopped, with one
    // failure and a single job attempted.
    const auto broken = [&](const PreparedReport&, const QString& name) {
        jobs << name;
        return Status(Error(QStringLiteral("No se puede imprimir.")));
    };
    r = printBatch(c.dm, year2030(), 2, broken);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->stopped);
    EXPECT_EQ(jobs, QStringList{keys[0]});
    ASSERT_EQ(r->failures.size(), 1);
}

TEST(MailBatchCli, PrintsOneLinePerDocumentAndFailsWhenSomeWereNotSent)
{
    BatchCompany c;
    c.addCustomer(QStringLiteral("T01"), QString());
    const QStringList keys = c.addInvoices(3, {QStringLiteral("001"), QStringLiteral("T01")});
    QFile cfg(c.company.dir.filePath(QStringLiteral("cfg.ini")));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    // A minimal cfg.ini for the company folder, with an empty path and a connection string naming
    // DB.mdb.
    cfg.write("[Directory]\nPath=\n[Server]\nConnectionString=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DB.mdb\n");
    cfg.close();
    QProcess p;
    // --from is given as ISO and --to as day/month/year; both forms must be accepted.
    p.start(QStringLiteral(VELMORA_CLI), {QStringLiteral("mail-batch"), c.company.dir.path(), QStringLiteral("FV"),
                                          QStringLiteral("--from"), QStringLiteral("2030-01-01"), QStringLiteral("--to"),
                                          QStringLiteral("31/12/2030"), QStringLiteral("--state"), QStringLiteral("pending")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << p.readAllStandardError().toStdString();
    // One tab-separated line per document, starting with its key. The second invoice's customer
    // has no address, so that field is empty, and its line does not end in "sent".
    EXPECT_TRUE(lines[0].startsWith(keys[0] + QLatin1Char('\t')));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\tsent")));
    EXPECT_TRUE(lines[1].startsWith(keys[1] + QStringLiteral("\t\t")));
    EXPECT_FALSE(lines[1].endsWith(QStringLiteral("sent")));
    // A non-zero exit code reports that some documents were not sent, while the server still
    // received the other two.
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_EQ(c.server.received().size(), 2);
}
