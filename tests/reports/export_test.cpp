// Exports of a small two-page report: every format written and read back.

#include "reports/barcode.h"
#include "reports/export_writers.h"
#include "reports/report_export.h"
#include "reports/zip_writer.h"
#include "tests/reports/report_test_support.h"
#include "tests/support/result_assert.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::test;

namespace {

// Builds a prepared report from an inline template: a page header, a master band over two records
// that starts a new page, and a summary band with a QR code and a chart. The static keeps the
// record set alive for the whole run, so the raw pointer handed to build stays valid for every
// report made from it.
PreparedReport sample()
{
    // The first name holds an ampersand, double quotes and accented letters to exercise each
    // format's escaping; the second holds a semicolon for CSV quoting and pairs with a negative
    // amount.
    static auto ds = makeRecordSet({QStringLiteral("Nombre:s"), QStringLiteral("Importe:f")},
                                   {{QStringLiteral("Café & Té \"Ñandú\""), 1234.5}, {QStringLiteral("Línea; dos"), -3.0}});
    // A 105 × 148 mm page in landscape is 148 mm wide, which the raster test turns into a pixel
    // width.
    const QString xml = QStringLiteral(
        "<report name=\"Muestra\"><page width=\"105\" height=\"148\" orientation=\"landscape\"/>"
        "<band type=\"PageHeader\" name=\"PH\" height=\"10\"><text name=\"Titulo\" left=\"0\" top=\"0\" width=\"100\" height=\"8\" size=\"14\" bold=\"true\">Informe de prueba</text>"
        "<line left=\"0\" top=\"9\" width=\"120\" height=\"0\"/></band>"
        "<band type=\"MasterData\" name=\"M\" height=\"8\" dataset=\"frxDBDataset1\" startNewPage=\"true\">"
        "<text name=\"Nombre\" left=\"0\" top=\"0\" width=\"60\" height=\"8\" frame=\"all\" fill=\"#eeeeee\">[frxDBDataset1.\"Nombre\"]</text>"
        "<text name=\"Importe\" left=\"60\" top=\"0\" width=\"30\" height=\"8\" align=\"right\" formatKind=\"money\">[frxDBDataset1.\"Importe\"]</text>"
        "<barcode name=\"Barras\" left=\"95\" top=\"0\" width=\"30\" height=\"8\" size=\"5\">VEL-0001</barcode></band>"
        "<band type=\"Summary\" name=\"S\" height=\"30\"><barcode name=\"QR\" left=\"0\" top=\"0\" width=\"25\" height=\"25\" kind=\"qr\">https://example.org/factura?id=24F00001</barcode>"
        "<chart name=\"Grafico\" left=\"30\" top=\"0\" width=\"80\" height=\"30\" dataset=\"frxDBDataset1\" category=\"frxDBDataset1.&quot;Nombre&quot;\" value=\"frxDBDataset1.&quot;Importe&quot;\"/></band>"
        "</report>");
    // Dataset names in the template resolve through this map to the shared record set.
    return build(xml, {{QStringLiteral("frxDBDataset1"), ds.get()}});
}

// On a failed open the expectation records a non-fatal failure naming the path and readAll yields
// empty bytes, so later checks fail instead of the test aborting.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The named member of a zip archive, through unzip (skipped when missing).
QByteArray unzipMember(const QString& zip, const QString& member, bool* skipped)
{
    *skipped = QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
    // When unzip is not on the path nothing runs; the caller sees the flag and skips.
    if (*skipped)
        return {};
    QProcess p;
    // "-p" writes the member's bytes to standard output, so nothing is extracted to disk.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(30000);
    // A non-zero exit code fails with unzip's error output as the message.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// Reads the whole document; returns an empty string when it is well-formed, otherwise the parser's
// message, so callers compare against QString().
QString xmlError(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        r.readNext();
    return r.hasError() ? r.errorString() : QString();
}

TEST(Exports, PdfHoldsTheTextOnEveryPage)
{
    const PreparedReport r = sample();
    // Two pages because the master band starts a new page before its second record, and the page
    // header repeats on each of them.
    ASSERT_EQ(r.pages.size(), 2u); // the second record starts a page; the summary follows it
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("muestra.pdf"));
    ASSERT_OK(exportPdf(r, pdf));
    EXPECT_TRUE(readFile(pdf).startsWith("%PDF-"));
    bool skipped = false;
    // pdfText reports through the flag when pdftotext is missing; everything after the skip needs
    // it.
    const QString text = pdfText(pdf, &skipped);
    if (skipped)
        GTEST_SKIP() << "pdftotext not installed";
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2); // pdftotext ends every page with one
    EXPECT_TRUE(text.contains(QStringLiteral("Café & Té \"Ñandú\"")));
    // Money formatting uses a dot for thousands and a comma for decimals with two places: 1234.5
    // prints as "1.234,50".
    EXPECT_TRUE(text.contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(text.contains(QStringLiteral("-3,00")));
    // The header title appears once per page, so twice.
    EXPECT_EQ(text.count(QStringLiteral("Informe de prueba")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("VEL-0001")));
}

TEST(Exports, EveryFormatIsWrittenAndReadsBack)
{
    const PreparedReport r = sample();
    QTemporaryDir dir;
    const auto out = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };

    for (const auto& [fmt, name] : {std::pair{ExportFormat::Png, "p.png"}, std::pair{ExportFormat::Jpg, "p.jpg"},
                                    std::pair{ExportFormat::Bmp, "p.bmp"}}) {
        // Raster formats write one file per page and return their paths; the second file's name
        // ends in "_2" before the suffix, e.g. "…_2.png".
        Result<QStringList> files = exportReport(r, fmt, out(name));
        ASSERT_OK(files);
        ASSERT_EQ(files->size(), 2) << name;
        EXPECT_TRUE(files->at(1).endsWith(QStringLiteral("_2.") + QFileInfo(QString::fromLatin1(name)).suffix()));
        const QImage img(files->at(0));
        ASSERT_FALSE(img.isNull()) << name;
        // 148 / 25.4 × 150 = 874.02; adding 0.5 before truncating rounds it to 874 pixels.
        EXPECT_EQ(img.width(), int(148 / 25.4 * 150 + 0.5)); // landscape A6 at 150 dpi
        // Something dark was painted (the title and the frame).
        int dark = 0;
        // Samples every second pixel in both directions, a quarter of the image, counting those
        // with gray below 100.
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                dark += qGray(img.pixel(x, y)) < 100;
        EXPECT_GT(dark, 50) << name;
    }

    Result<QStringList> svg = exportReport(r, ExportFormat::Svg, out("p.svg"));
    ASSERT_OK(svg);
    ASSERT_EQ(svg->size(), 2);
    // SVG also yields one file per page; only the first is parsed.
    const QByteArray svgBytes = readFile(svg->at(0));
    EXPECT_EQ(xmlError(svgBytes), QString());
    EXPECT_TRUE(svgBytes.contains("<svg"));

    for (const ExportFormat fmt : {ExportFormat::Html, ExportFormat::Html5}) {
        // Both HTML flavours write the same path, each overwriting the last, so each pass reads
        // what it just wrote.
        ASSERT_OK(exportReport(r, fmt, out("p.html")));
        const QString html = QString::fromUtf8(readFile(out("p.html")));
        EXPECT_TRUE(html.contains(QStringLiteral("Café &amp; Té &quot;Ñandú&quot;")));
        // Each page becomes one element with class "page".
        EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 2);
    }

    ASSERT_OK(exportReport(r, ExportFormat::Csv, out("p.csv")));
    const QString csv = QString::fromUtf8(readFile(out("p.csv")));
    // Fields are separated by semicolons and inner quotes are doubled; either form is accepted for
    // the name, with or without quotes around the whole field.
    EXPECT_TRUE(csv.contains(QStringLiteral("Café & Té \"\"Ñandú\"\";1.234,50;VEL-0001")) ||
                csv.contains(QStringLiteral("\"Café & Té \"\"Ñandú\"\"\";1.234,50;VEL-0001")));
    // A field containing the separator must be quoted.
    EXPECT_TRUE(csv.contains(QStringLiteral("\"Línea; dos\";-3,00")));

    ASSERT_OK(exportReport(r, ExportFormat::Txt, out("p.txt")));
    const QString txt = QString::fromUtf8(readFile(out("p.txt")));
    // Plain text puts one form feed between the two pages, unlike pdftotext, which ends each page
    // with one.
    EXPECT_EQ(txt.count(QLatin1Char('\f')), 1);
    EXPECT_TRUE(txt.contains(QStringLiteral("1.234,50")));

    ASSERT_OK(exportReport(r, ExportFormat::Xml, out("p.xml")));
    const QByteArray xml = readFile(out("p.xml"));
    EXPECT_EQ(xmlError(xml), QString());
    EXPECT_TRUE(xml.contains("pages=\"2\""));

    ASSERT_OK(exportReport(r, ExportFormat::Docx, out("p.docx")));
    ASSERT_OK(exportReport(r, ExportFormat::Xlsx, out("p.xlsx")));
    // Both Office formats are zip archives, which begin with the local file header signature
    // "PK\x03\x04".
    EXPECT_TRUE(readFile(out("p.docx")).startsWith("PK\x03\x04"));
    EXPECT_TRUE(readFile(out("p.xlsx")).startsWith("PK\x03\x04"));
    bool skipped = false;
    const QByteArray document = unzipMember(out("p.docx"), QStringLiteral("word/document.xml"), &skipped);
    // The remaining checks read archive members and need unzip.
    if (skipped)
        GTEST_SKIP() << "unzip not installed";
    EXPECT_EQ(xmlError(document), QString());
    EXPECT_TRUE(QString::fromUtf8(document).contains(QStringLiteral("Café &amp; Té")));
    EXPECT_TRUE(QString::fromUtf8(document).contains(QStringLiteral("Ñandú")));
    // A page-type break separates the report's pages in the Word document.
    EXPECT_TRUE(document.contains("w:type=\"page\""));
    const QByteArray strings = unzipMember(out("p.xlsx"), QStringLiteral("xl/sharedStrings.xml"), &skipped);
    EXPECT_TRUE(QString::fromUtf8(strings).contains(QStringLiteral("Informe de prueba")));
    const QByteArray sheet = unzipMember(out("p.xlsx"), QStringLiteral("xl/worksheets/sheet1.xml"), &skipped);
    // The workbook stores the printed "1.234,50" as the number 1234.5, not as text.
    EXPECT_TRUE(sheet.contains("<v>1234.5</v>")); // amounts are numbers in the workbook
}

// Menu numbers 1 to 11 map to formats; 0 and 12 fall outside and give no value.
TEST(Exports, ExportNumbersOfThePreviewMenu)
{
    EXPECT_EQ(exportFormatFromNumber(1), ExportFormat::Pdf);
    EXPECT_EQ(exportFormatFromNumber(6), ExportFormat::Xlsx);
    EXPECT_EQ(exportFormatFromNumber(11), ExportFormat::Docx); // "Word" writes a DOCX
    EXPECT_FALSE(exportFormatFromNumber(0).has_value());
    EXPECT_FALSE(exportFormatFromNumber(12).has_value());
    // The name "DOC" also maps to DOCX.
    EXPECT_EQ(exportFormatFromName(QStringLiteral("DOC")), ExportFormat::Docx);
}

TEST(Exports, PrintedNumbersForSpreadsheets)
{
    const struct {
        const char* text;
        bool number;
        double value;
        int decimals;
    } cases[] = {{"1.234,50", true, 1234.5, 2}, {"-3,00", true, -3, 2}, {"12", true, 12, 0}, {"1.234", true, 1234, 0},
                 {"12,5 €", true, 12.5, 1},     {"24F00001", false, 0, 0}, {"1,2,3", false, 0, 0}, {"", false, 0, 0}};
    // Value and decimals are compared only for accepted texts. "1.234" reads as grouped thousands
    // (1234, no decimals), "12,5 €" accepts a trailing currency sign with one decimal, and
    // "1,2,3", letters or an empty string are rejected.
    for (const auto& c : cases) {
        double v = 0;
        int d = 0;
        EXPECT_EQ(parsePrintedNumber(QString::fromUtf8(c.text), &v, &d), c.number) << c.text;
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            EXPECT_EQ(d, c.decimals) << c.text;
        }
    }
}

TEST(Barcodes, Code128PatternsAndChecksum)
{
    // Every pattern from 0 to 105 is a string of digit widths adding up to 11 modules.
    for (int v = 0; v <= 105; ++v) {
        int sum = 0;
        for (const char* p = code128Pattern(v); *p; ++p)
            sum += *p - '0';
        EXPECT_EQ(sum, 11) << v;
    }
    // "PJJ123C" in subset B throughout: 104 + 48·1 + 42·2 + 42·3 + 17·4 + 18·5 + 19·6 + 35·7
    // = 879, and 879 mod 103 = 55.
    Result<QVector<int>> w = code128Widths(QStringLiteral("PJJ123C"));
    ASSERT_OK(w);
    int modules = 0;
    for (int x : *w)
        modules += x;
    // Nine 11-module symbols plus the 13-module stop: 99 + 13 = 112.
    EXPECT_EQ(modules, 11 * 9 + 13); // start, 7 symbols, checksum, stop
    EXPECT_EQ(w->mid(0, 6), (QVector<int>{2, 1, 1, 2, 1, 4})); // start B
    const char* check = code128Pattern(55);
    QVector<int> checkWidths;
    for (const char* p = check; *p; ++p)
        checkWidths << (*p - '0');
    // The stop pattern has seven elements, so the checksum's six widths start 13 elements from the
    // end.
    EXPECT_EQ(w->mid(w->size() - 13, 6), checkWidths);
    // Even digits use subset C: start C, three pairs, checksum, stop.
    Result<QVector<int>> digits = code128Widths(QStringLiteral("123456"));
    ASSERT_OK(digits);
    // Six digits become three subset-C pairs; start, three pairs and checksum are five six-element
    // symbols, 30 widths, plus the stop's 7.
    EXPECT_EQ(digits->size(), 6 * 5 + 7);
    // A character outside Code 128's set, or an empty text, makes the encoding fail.
    EXPECT_FALSE(code128Widths(QStringLiteral("año")).ok());
    EXPECT_FALSE(code128Widths(QString()).ok());
}

TEST(Barcodes, QrMatrixIsSquareWithFinderPatterns)
{
    Result<QrMatrix> m = qrMatrix(QStringLiteral("https://example.org/factura?id=24F00001"));
    ASSERT_OK(m);
    // QR sizes are 21 + 4k modules, k from 0 upward.
    ASSERT_GE(m->size, 21);
    EXPECT_EQ((m->size - 21) % 4, 0);
    for (int i = 0; i < 7; ++i) { // the top-left finder's outer ring
        EXPECT_TRUE(m->at(i, 0));
        EXPECT_TRUE(m->at(0, i));
        // The same edge checked from the far end of the first coordinate covers a second finder
        // that shares the zero row or column.
        EXPECT_TRUE(m->at(m->size - 1 - i, 0));
    }
    // Inside the dark ring lies a light ring, so (1,1) is light.
    EXPECT_FALSE(m->at(1, 1));
}

TEST(ZipArchive, StoredAndDeflatedEntriesReadBack)
{
    ZipWriter zip;
    zip.add(QStringLiteral("a.txt"), QByteArray("hola"));
    zip.add(QStringLiteral("carpeta/b.xml"), QByteArray(5000, 'x'));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.zip"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // finish() returns the complete archive bytes, written here in one call.
    f.write(zip.finish());
    f.close();
    bool skipped = false;
    const QByteArray a = unzipMember(path, QStringLiteral("a.txt"), &skipped);
    if (skipped)
        GTEST_SKIP() << "unzip not installed";
    EXPECT_EQ(a, QByteArray("hola"));
    EXPECT_EQ(unzipMember(path, QStringLiteral("carpeta/b.xml"), &skipped), QByteArray(5000, 'x'));
    // 5000 bytes of one repeated character only fit under 1000 bytes if compressed.
    EXPECT_LT(QFileInfo(path).size(), 1000); // the long member was deflated
}

} // namespace
