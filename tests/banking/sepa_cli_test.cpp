// velmora-cli sepa on a demo company: the file is written with the company's settings
// and validates; bad arguments and unknown invoices fail on one line without a file.

#include "tests/banking/sepa_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace velmora::test;

namespace {

// Runs the built velmora-cli as a child process: each test first creates a demo company, then
// calls the sepa command and inspects what it produced. cli() gives the compiled-in path, or an
// empty string when no executable is there, and an empty string makes each test skip. runCli
// starts the program, waits up to two minutes, and collects the exit code and both output streams
// as UTF-8. The first test checks a written file against the schema and its header figures. The
// second checks that each bad call fails with one error line and no file.
QString cli()
{
    const QString path = QStringLiteral(VELMORA_CLI_PATH);
    return QFileInfo(path).isExecutable() ? path : QString();
}

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun runCli(const QStringList& args)
{
    QProcess p;
    p.start(cli(), args);
    p.waitForFinished(120000);
    // A run that does not end normally counts as exit code -1, so it fails every zero-exit check.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(SepaCommand, WritesTheFileOfTheGivenInvoices)
{
    if (cli().isEmpty())
        GTEST_SKIP() << "velmora-cli is not built";
    QTemporaryDir tmp;
    const QString company = tmp.filePath(QStringLiteral("empresa"));
    const CliRun init = runCli({QStringLiteral("init"), company, QStringLiteral("--demo")});
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    const CliRun listed = runCli({QStringLiteral("sql"), company,
                            QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false AND "
                                           "ID_FORMAS_PAGO IN ('04', '05', '06', '07') ORDER BY ID_INGRESOS")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The sql command prints a header line first; mid(1) drops it, leaving one invoice number per
    // line.
    const QStringList numbers = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    ASSERT_GE(numbers.size(), 3);

    const QString out = tmp.filePath(QStringLiteral("AEB58.xml"));
    // The numbers are passed out of order (third, first, second); --scheme Norma58 still produces
    // CORE blocks in the file, as checked below.
    const CliRun ok = runCli({QStringLiteral("sepa"), company, QStringLiteral("--out"), out, QStringLiteral("--scheme"),
                        QStringLiteral("Norma58"), QStringLiteral("--seq"), QStringLiteral("FRST"),
                        QStringLiteral("--date"), QStringLiteral("2024-06-15"), numbers[2], numbers[0], numbers[1]});
    ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    // On success the standard output holds just the written path.
    EXPECT_EQ(ok.out.trimmed(), out);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    bool skipped = false;
    // An empty string means the file validated; skipped is filled in by schemaErrors and not
    // checked here.
    EXPECT_EQ(schemaErrors(bytes, &skipped), QString());
    const SepaFileFigures f = readSepaFile(bytes);
    EXPECT_TRUE(f.messageId.startsWith(QStringLiteral("FSDD")));
    // The header counts the three invoices given, and the creation time is the --date value at
    // midnight.
    EXPECT_EQ(f.headerCount, QStringLiteral("3"));
    EXPECT_EQ(f.creationDateTime, QStringLiteral("2024-06-15T00:00:00"));
    for (const auto& block : f.blocks) {
        EXPECT_EQ(block.scheme, QStringLiteral("CORE"));
        EXPECT_EQ(block.sequence, QStringLiteral("FRST"));
    }

    // An invoice paid by transfer carries the company's own account: debiting it would
    // charge the company, so the file is refused and the one written before stays.
    const CliRun transfer = runCli({QStringLiteral("sql"), company,
                                    QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE ID_FORMAS_PAGO = '02' "
                                                   "ORDER BY ID_INGRESOS")});
    const QStringList transfers = transfer.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1);
    ASSERT_FALSE(transfers.isEmpty());
    // Same output path as before, mixing a good invoice with one paid by transfer.
    const CliRun own = runCli({QStringLiteral("sepa"), company, QStringLiteral("--out"), out, QStringLiteral("--scheme"),
                               QStringLiteral("CORE"), QStringLiteral("--seq"), QStringLiteral("OOFF"),
                               QStringLiteral("--date"), QStringLiteral("2024-06-15"), numbers[0], transfers[0]});
    EXPECT_NE(own.exitCode, 0);
    // The error names the refused invoice.
    EXPECT_TRUE(own.err.contains(transfers[0])) << own.err.toStdString();
    QFile again(out);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The earlier file is byte-for-byte unchanged, so a refused run leaves it in place.
    EXPECT_EQ(again.readAll(), bytes);
}

TEST(SepaCommand, FailsOnOneLineWithoutWritingAFile)
{
    if (cli().isEmpty())
        GTEST_SKIP() << "velmora-cli is not built";
    QTemporaryDir tmp;
    const QString company = tmp.filePath(QStringLiteral("empresa"));
    ASSERT_EQ(runCli({QStringLiteral("init"), company, QStringLiteral("--demo")}).exitCode, 0);
    const QString out = tmp.filePath(QStringLiteral("SEPA19.xml"));
    const QStringList common = {QStringLiteral("sepa"), company, QStringLiteral("--out"), out,
                                QStringLiteral("--date"), QStringLiteral("2024-06-15")};
    // Each entry breaks one rule: no invoices, an unknown invoice, scheme SDD, sequence ONCE with
    // B2B, a date not in ISO form, and a company folder that does not exist.
    const QList<QStringList> failing = {
        common + QStringList{QStringLiteral("--scheme"), QStringLiteral("CORE"), QStringLiteral("--seq"), QStringLiteral("OOFF")},
        common + QStringList{QStringLiteral("--scheme"), QStringLiteral("CORE"), QStringLiteral("--seq"), QStringLiteral("OOFF"),
                             QStringLiteral("99F9999999")},
        common + QStringList{QStringLiteral("--scheme"), QStringLiteral("SDD"), QStringLiteral("--seq"), QStringLiteral("OOFF"),
                             QStringLiteral("24FA00001")},
        common + QStringList{QStringLiteral("--scheme"), QStringLiteral("B2B"), QStringLiteral("--seq"), QStringLiteral("ONCE"),
                             QStringLiteral("24FA00001")},
        {QStringLiteral("sepa"), company, QStringLiteral("--out"), out, QStringLiteral("--scheme"), QStringLiteral("CORE"),
         QStringLiteral("--seq"), QStringLiteral("OOFF"), QStringLiteral("--date"), QStringLiteral("15/06/2024"),
         QStringLiteral("24FA00001")},
        {QStringLiteral("sepa"), tmp.filePath(QStringLiteral("nowhere")), QStringLiteral("--out"), out,
         QStringLiteral("--scheme"), QStringLiteral("CORE"), QStringLiteral("--seq"), QStringLiteral("OOFF"),
         QStringLiteral("--date"), QStringLiteral("2024-06-15"), QStringLiteral("24FA00001")},
    };
    for (const QStringList& args : failing) {
        // mid(6) skips sepa, the company, --out, the path and the --date pair, so the label shows
        // what differs in the first four cases.
        SCOPED_TRACE(args.mid(6).join(QLatin1Char(' ')).toStdString());
        const CliRun r = runCli(args);
        EXPECT_NE(r.exitCode, 0);
        // Exactly one newline in stderr: the error fits on a single line.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // The output path never existed in this folder, so any file there would have come from a
        // failing run.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}
