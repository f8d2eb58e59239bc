// Template files: a complete template read with every kind of object, written back
// unchanged, and malformed files refused with the place of the fault.

#include "reports/template_xml.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;

namespace {

// A single template holding: a query with its parameter; a page header with a picture, a text and
// a line; a data band with a text, a rectangle, a barcode and a chart; and a group header tied to
// the data band. Attribute values use the &quot; and &lt; entities.
const char* kGood = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" name="Prueba" author="English">
 <page width="210" height="297" orientation="landscape" marginLeft="15" marginTop="10" marginRight="15" marginBottom="12"/>
 <query name="qClientes"><sql>SELECT * FROM CLIENTES WHERE Ciudad = :Ciudad</sql><param name="Ciudad" value="[frxDBDataset2.&quot;Ciudad&quot;]"/></query>
 <band type="PageHeader" name="PageHeader1" height="20">
  <picture name="Logo" left="0" top="0" width="40" height="18" field="frxDBDataset1.ImagenCabecera"/>
  <text name="Titulo" left="50" top="0" width="100" height="8" size="14" bold="true" align="center" color="#1f3b5a">Factura [frxDBDataset2."Numero"]</text>
  <line left="0" top="19" width="180" height="0" color="#999999" lineWidth="0.3"/>
 </band>
 <band type="MasterData" name="MasterData1" height="6" dataset="frxDBDataset2" keepTogether="true">
  <text name="Importe" left="0" top="0" width="30" height="6" formatKind="money" frame="left bottom" fill="#eeeeee" stretch="true">[&lt;frxDBDataset2."Importe"&gt;]</text>
  <rect left="40" top="0" width="10" height="6" fill="#ff0000"/>
  <barcode name="Codigo" left="60" top="0" width="40" height="6" kind="code128">[frxDBDataset2."Numero"]</barcode>
  <chart name="Grafico" left="100" top="0" width="60" height="6" kind="line" dataset="frxDBDataset2" category="[frxDBDataset2.&quot;Numero&quot;]" value="[frxDBDataset2.&quot;Importe&quot;]"/>
 </band>
 <band type="GroupHeader" name="Grupo" height="5" data="MasterData1" condition="[frxDBDataset2.&quot;Ciudad&quot;]"/>
</report>
)";

TEST(TemplateFile, ReadsEveryPartAndWritesItBack)
{
    Result<ReportTemplate> r = parseTemplate(QByteArray(kGood));
    ASSERT_OK(r);
    const ReportTemplate& t = *r;
    EXPECT_EQ(t.author, QStringLiteral("English"));
    EXPECT_TRUE(t.page.landscape);
    // Landscape swaps the sides, so the paper width is the 297 mm height.
    EXPECT_DOUBLE_EQ(t.page.paperWidth(), 297);
    // The printable width takes off both side margins: 297 - 15 - 15 = 267.
    EXPECT_DOUBLE_EQ(t.page.printableWidth(), 297 - 30);
    ASSERT_EQ(t.queries.size(), 1u);
    // Query parameters are name/value pairs in file order.
    EXPECT_EQ(t.queries[0].params[0].first, QStringLiteral("Ciudad"));
    ASSERT_EQ(t.bands.size(), 3u);
    // bands[1] is MasterData1, the second band in the file.
    const Band& data = t.bands[1];
    EXPECT_EQ(data.type, BandType::MasterData);
    EXPECT_TRUE(data.keepTogether);
    ASSERT_EQ(data.objects.size(), 4u);
    EXPECT_EQ(data.objects[0].formatKind, FormatKind::Money);
    EXPECT_TRUE(data.objects[0].frame.left && data.objects[0].frame.bottom && !data.objects[0].frame.top);
    // The entities in the file come back as plain < and > characters.
    EXPECT_EQ(data.objects[0].text, QStringLiteral("[<frxDBDataset2.\"Importe\">]"));
    EXPECT_EQ(data.objects[2].kind, ObjectKind::Barcode);
    EXPECT_EQ(data.objects[3].chartKind, QStringLiteral("line"));
    // The colour string #1f3b5a is read as red 0x1f, green 0x3b and blue 0x5a.
    EXPECT_EQ(t.bands[0].objects[1].font.color, QColor(0x1f, 0x3b, 0x5a));

    // Written and read again, the template is the same.
    const QByteArray once = templateToXml(t);
    Result<ReportTemplate> again = parseTemplate(once);
    ASSERT_OK(again);
    EXPECT_EQ(templateToXml(*again), once);
}

// One bad input, a name for the failure message, and the 1-based line the error must report.
struct Malformed {
    const char* name;
    const char* xml;
    int line; // 0: any
};

TEST(TemplateFile, MalformedFilesAreErrorsWithTheirPlace)
{
    // Lines count from 1, so the truncated file fails on its third line, where the input stops.
    // "heigth" is no attribute the reader knows. "S" and "s" clash, so band names are compared
    // without regard to case. Margins of 60 + 60 exceed the 100 mm page width.
    const Malformed cases[] = {
        {"empty", "", 0},
        {"not xml", "esto no es un informe", 1},
        {"truncated", "<report version=\"1\">\n <band type=\"MasterData\" name=\"M\" height=\"5\">\n  <text left=\"0\"", 3},
        {"wrong root", "<informe/>", 1},
        {"unknown element", "<report>\n <band type=\"Summary\" name=\"S\" height=\"5\">\n  <circle/>\n </band>\n</report>", 3},
        {"unknown attribute", "<report>\n <band type=\"Summary\" name=\"S\" heigth=\"5\"/>\n</report>", 2},
        {"bad number", "<report>\n <band type=\"Summary\" name=\"S\" height=\"cinco\"/>\n</report>", 2},
        {"bad band type", "<report>\n <band type=\"Cabecera\" name=\"S\" height=\"5\"/>\n</report>", 2},
        {"bad colour", "<report><band type=\"Summary\" name=\"S\" height=\"5\"><rect fill=\"#zz\"/></band></report>", 1},
        {"footer without data", "<report><band type=\"Footer\" name=\"F\" height=\"5\" data=\"Nada\"/></report>", 0},
        {"group without condition", "<report><band type=\"MasterData\" name=\"M\" height=\"5\"/>"
                                    "<band type=\"GroupHeader\" name=\"G\" height=\"5\" data=\"M\"/></report>", 0},
        {"repeated band name", "<report><band type=\"Summary\" name=\"S\" height=\"5\"/><band type=\"Summary\" name=\"s\" height=\"5\"/></report>", 0},
        {"margins larger than the page", "<report><page width=\"100\" height=\"100\" marginLeft=\"60\" marginRight=\"60\"/></report>", 1},
        {"version from the future", "<report version=\"7\"/>", 1},
        {"mismatched tags", "<report>\n<band type=\"Summary\" name=\"S\" height=\"5\">\n</report>", 3},
    };
    for (const Malformed& c : cases) {
        Result<ReportTemplate> r = parseTemplate(QByteArray(c.xml));
        // ASSERT stops at the first input that parses and names it.
        ASSERT_FALSE(r.ok()) << c.name;
        // Every refusal carries text, including the cases whose line is not checked.
        EXPECT_FALSE(r.error().text.isEmpty()) << c.name;
        if (c.line > 0) {
            // When the line is wrong, the full message is printed beside the case name.
            EXPECT_EQ(r.error().line, c.line) << c.name << ": " << r.error().message().toStdString();
        }
    }
}

TEST(TemplateFile, MissingFileIsAnError)
{
    // The error keeps the path among its arguments, so the message can name the file.
    Result<ReportTemplate> r = loadTemplate(QStringLiteral("/nonexistent/2.fr3"));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().args.contains(QStringLiteral("/nonexistent/2.fr3")));
}

} // namespace
