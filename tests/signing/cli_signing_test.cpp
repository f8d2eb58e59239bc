// velmora-cli sign-xml and sign-pdf: the commands find the libraries the way the
// program does (the executable's ../lib in the build tree).

#include "signing_test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora::signing::test;

namespace {

// VELMORA_CLI_PATH is fixed when the tests are built; an empty result means the tool is not there
// or not executable, and the tests skip.
QString cli()
{
    const QString path = QStringLiteral(VELMORA_CLI_PATH);
    return QFileInfo(path).isExecutable() ? path : QString();
}

} // namespace

TEST(SigningCommands, SignXmlWritesTheSignedFileOrFailsWithTheReason)
{
    if (cli().isEmpty())
        GTEST_SKIP() << "velmora-cli is not built";
    // Each test writes into its own scratch folder, so the two commands never share files.
    const QString dir = scratchFolder(QStringLiteral("cli_xml"));
    writeFile(dir + QStringLiteral("/in.xml"), "<?xml version=\"1.0\"?><factura><total>121.00</total></factura>");
    const QString out = dir + QStringLiteral("/out.xml");

    // Arguments: command, certificate, password, input, output.
    const ToolRun ok = runTool(cli(), {QStringLiteral("sign-xml"), certificates().legacy, kPassword,
                                       dir + QStringLiteral("/in.xml"), out});
    EXPECT_EQ(ok.exitCode, 0) << ok.output.toStdString();
    // The signed file must contain this fixed text, so the signature covers exactly this input.
    EXPECT_TRUE(readFile(out).contains("Ohixl6upD6av8N7pEvDABhEL6hM="));

    const ToolRun wrong = runTool(cli(), {QStringLiteral("sign-xml"), certificates().modern, QStringLiteral("wrong"),
                                          dir + QStringLiteral("/in.xml"), dir + QStringLiteral("/out2.xml")});
    // A wrong password gives a nonzero exit, a reason in the output and no output file.
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_TRUE(wrong.output.contains(QStringLiteral("Incorrect password"))) << wrong.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/out2.xml")));

    // Too few arguments must also fail.
    EXPECT_NE(runTool(cli(), {QStringLiteral("sign-xml"), certificates().modern}).exitCode, 0);
}

TEST(SigningCommands, SignPdfPrintsTheReportAndFailsAboveOne)
{
    if (cli().isEmpty())
        GTEST_SKIP() << "velmora-cli is not built";
    const QString dir = scratchFolder(QStringLiteral("cli_pdf"));
    const QString file = dir + QStringLiteral("/factura.pdf");
    writeFile(file, minimalPdf());

    // In place, with all the optional arguments.
    const ToolRun ok = runTool(cli(), {QStringLiteral("sign-pdf"), certificates().modern, kPassword, file, file,
                                       QStringLiteral("FirmaCampo"), QStringLiteral("Factura"),
                                       QStringLiteral("Madrid"), QStringLiteral("admin@example.es")});
    // The output path equals the input, followed by field name, reason, location and contact; the
    // tool prints the report line and exits 0.
    EXPECT_EQ(ok.exitCode, 0) << ok.output.toStdString();
    EXPECT_EQ(ok.output.trimmed(), QStringLiteral("SignFile result = 1 \"The file was signed successfully\""));
    // pdfsig judges the file independently of the signing code.
    const ToolRun pdfsig = runTool(QStringLiteral("pdfsig"), {QStringLiteral("-nocert"), file});
    EXPECT_TRUE(pdfsig.output.contains(QStringLiteral("Signature is Valid."))) << pdfsig.output.toStdString();

    const ToolRun wrong = runTool(cli(), {QStringLiteral("sign-pdf"), certificates().modern, QStringLiteral("wrong"),
                                          file, dir + QStringLiteral("/out.pdf")});
    EXPECT_NE(wrong.exitCode, 0);
    // The report names code 7 with its fixed text, and the exit code is nonzero.
    EXPECT_EQ(wrong.output.trimmed(), QStringLiteral("SignFile result = 7 \"Incorrect certificate password\""));
}
