// Pagination: a small page (80 mm of printable height) so that the cases count rows.
// Page header 10 mm, column header 5 mm repeated on each page, page footer 10 mm with
// "Page of TotalPages": 55 mm for the data.

#include "tests/reports/report_test_support.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::test;

namespace {

// Builds small templates as XML strings, runs them through build() over in-memory record sets, and
// counts the named objects each page receives. pageFrame wraps the given bands in a 100 × 100 mm
// page with 10 mm margins, a page header, and a page footer printing "[Page#]/[TotalPages#]".
// rows() makes the data, listBands a reprinted column header with a data band and a footer, and
// masterDetail a two-level list. Every expected count comes from adding band heights against the
// room left between the page header and the page footer.
QString pageFrame(const QString& bands)
{
    return QStringLiteral(
               "<report><page width=\"100\" height=\"100\" marginLeft=\"10\" marginTop=\"10\" marginRight=\"10\" marginBottom=\"10\"/>"
               "<band type=\"PageHeader\" name=\"PH\" height=\"10\"><text name=\"Titulo\" left=\"0\" top=\"0\" width=\"80\" height=\"10\">Listado</text></band>"
               "%1"
               "<band type=\"PageFooter\" name=\"PF\" height=\"10\"><text name=\"Pie\" left=\"0\" top=\"0\" width=\"80\" height=\"10\">[Page#]/[TotalPages#]</text></band>"
               "</report>")
        .arg(bands);
}

// Rows 1 to n with N = i and Importe = i; Grupo is "A" for the first n/2 rows and "B" for the
// rest, so n = 6 gives A for 1 to 3. Only row 2 carries the note, and each column spec pairs a
// name with a type letter matching its values.
std::unique_ptr<recordset::RecordSet> rows(int n, const QString& longText = {})
{
    QList<QVariantList> data;
    for (int i = 1; i <= n; ++i)
        data << QVariantList{i, i <= n / 2 ? QStringLiteral("A") : QStringLiteral("B"), double(i), i == 2 ? longText : QString()};
    return makeRecordSet({QStringLiteral("N:i"), QStringLiteral("Grupo:s"), QStringLiteral("Importe:f"), QStringLiteral("Nota:s")}, data);
}

// All three %1 placeholders take rowHeight and %2 takes the stretch flag; the footer prints the
// sum of Importe and the row count.
QString listBands(double rowHeight, bool stretch = false)
{
    return QStringLiteral(
               "<band type=\"Header\" name=\"Cab\" height=\"5\" data=\"Datos\" reprintOnNewPage=\"true\">"
               "<text name=\"Columnas\" left=\"0\" top=\"0\" width=\"80\" height=\"5\">Número</text></band>"
               "<band type=\"MasterData\" name=\"Datos\" height=\"%1\" dataset=\"frxDBDataset1\">"
               "<text name=\"Fila\" left=\"0\" top=\"0\" width=\"20\" height=\"%1\" frame=\"all\">[frxDBDataset1.\"N\"]</text>"
               "<text name=\"Nota\" left=\"20\" top=\"0\" width=\"60\" height=\"%1\" stretch=\"%2\">[frxDBDataset1.\"Nota\"]</text></band>"
               "<band type=\"Footer\" name=\"Pie\" height=\"5\" data=\"Datos\">"
               "<text name=\"Suma\" left=\"0\" top=\"0\" width=\"80\" height=\"5\">[SUM(&lt;frxDBDataset1.\"Importe\"&gt;)] [COUNT(Datos)]</text></band>")
        .arg(rowHeight)
        .arg(stretch ? QStringLiteral("true") : QStringLiteral("false"));
}

TEST(Pagination, RowsOverflowWithRepeatedHeadersAndPageCount)
{
    // rowsPerPage counts Fila objects per page, so a 0 is a page that holds only bands, such as
    // the footer that did not fit.
    const struct Case {
        const char* name;
        int rows;
        double rowHeight;
        QList<int> rowsPerPage;
    } cases[] = {
        {"one page", 3, 10, {3}},
        {"exactly full", 5, 10, {5}},       // 50 mm of rows and the 5 mm footer fill 55 mm
        {"footer overflows", 6, 9, {6, 0}}, // 54 mm of rows: the footer alone goes over
        {"three pages", 12, 10, {5, 5, 2}},
        {"no rows", 0, 10, {0}},
        {"thin rows", 30, 2, {27, 3}},      // 27 rows fill 54 mm
    };
    for (const Case& c : cases) {
        auto ds = rows(c.rows);
        // A new data set is made for each case, with its own row count.
        const PreparedReport r = build(pageFrame(listBands(c.rowHeight)), {{QStringLiteral("frxDBDataset1"), ds.get()}});
        QList<int> perPage;
        for (const PreparedPage& p : r.pages)
            perPage << int(objectTexts(p, QStringLiteral("Fila")).size());
        EXPECT_EQ(perPage, c.rowsPerPage) << c.name;
        const int pages = int(r.pages.size());
        for (int i = 0; i < pages; ++i) {
            const PreparedPage& p = r.pages[size_t(i)];
            EXPECT_EQ(objectTexts(p, QStringLiteral("Titulo")).size(), 1) << c.name;
            // On every page the footer shows its number and the final page count, for example
            // "2/3".
            EXPECT_EQ(objectTexts(p, QStringLiteral("Pie")), QStringList{QStringLiteral("%1/%2").arg(i + 1).arg(pages)}) << c.name;
            // The column header repeats on every page that has rows.
            EXPECT_EQ(objectTexts(p, QStringLiteral("Columnas")).size(), perPage.value(i) > 0 ? 1 : 0) << c.name << " page " << i + 1;
        }
        // With rows, the sum of 1 to n is n(n+1)/2, so 12 rows print "78 12" on the last page; the
        // no-rows case does not check Suma.
        if (c.rows > 0) {
            EXPECT_EQ(objectTexts(r.pages.back(), QStringLiteral("Suma")),
                      QStringList{QStringLiteral("%1 %2").arg(c.rows * (c.rows + 1) / 2).arg(c.rows)})
                << c.name;
        }
    }
}

TEST(Pagination, PageFooterSitsAtTheBottomAndHeaderAtTheTop)
{
    auto ds = rows(12);
    const PreparedReport r = build(pageFrame(listBands(10)), {{QStringLiteral("frxDBDataset1"), ds.get()}});
    // Twelve 10 mm rows take three pages, as in the case of that name above.
    ASSERT_EQ(r.pages.size(), 3u);
    for (const PreparedPage& p : r.pages)
        for (const Primitive& prim : p.items) {
            if (prim.objectName == QLatin1String("Pie")) {
                // The printable area runs from 10 to 90 mm: the 10 mm footer ends at 90 and so
                // starts at 80, the header takes 10 to 20, and the column header starts at 20.
                EXPECT_DOUBLE_EQ(prim.rect.top(), 80);
            } else if (prim.objectName == QLatin1String("Titulo")) {
                EXPECT_DOUBLE_EQ(prim.rect.top(), 10);
            } else if (prim.objectName == QLatin1String("Columnas")) {
                EXPECT_DOUBLE_EQ(prim.rect.top(), 20);
            }
            // Nothing goes past the bottom margin at 90 mm, apart from 0.001 of rounding.
            EXPECT_LE(prim.rect.bottom(), 90.001) << prim.objectName.toStdString();
        }
}

TEST(Pagination, StretchedTextGrowsItsRowAndItsFramedNeighbours)
{
    // Only row 2 gets the long note, so rows 1 and 3 keep their 5 mm.
    auto ds = rows(3, QStringLiteral("Una nota bastante larga que no cabe en una sola línea de sesenta milímetros y "
                                     "que por tanto ocupa varias líneas de la fila."));
    const PreparedReport r = build(pageFrame(listBands(5, true)), {{QStringLiteral("frxDBDataset1"), ds.get()}});
    ASSERT_EQ(r.pages.size(), 1u);
    std::vector<QRectF> cells;
    for (const Primitive& p : r.pages[0].items)
        if (p.objectName == QLatin1String("Fila"))
            cells.push_back(p.rect);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_DOUBLE_EQ(cells[0].height(), 5);
    // The framed number cell beside the note grows with the row, past 8 mm against its nominal 5.
    EXPECT_GT(cells[1].height(), 8);                          // grew with the note beside it
    EXPECT_DOUBLE_EQ(cells[2].top(), cells[1].bottom());      // the next row starts below
}

TEST(Pagination, StretchedTextsStackedInABandPushEachOtherDown)
{
    // A name that wraps, above an address that wraps, above a line that does not grow:
    // each moves down by all the growth above it.
    const QString longText = QStringLiteral("palabra otra palabra otra más y otra palabra para varias líneas");
    auto ds = makeRecordSet({QStringLiteral("Texto:s")}, {{longText}});
    // A 16 mm band with three 5 mm texts at tops 0, 5 and 10, where only the first two stretch.
    const PreparedReport r = build(pageFrame(QStringLiteral(
                                       "<band type=\"MasterData\" name=\"Ficha\" height=\"16\" dataset=\"frxDBDataset1\">"
                                       "<text name=\"Nombre\" left=\"0\" top=\"0\" width=\"30\" height=\"5\" stretch=\"true\">[frxDBDataset1.\"Texto\"]</text>"
                                       "<text name=\"Direccion\" left=\"0\" top=\"5\" width=\"30\" height=\"5\" stretch=\"true\">[frxDBDataset1.\"Texto\"]</text>"
                                       "<text name=\"Nif\" left=\"0\" top=\"10\" width=\"30\" height=\"5\">B12345678</text></band>")),
                                   {{QStringLiteral("frxDBDataset1"), ds.get()}});
    ASSERT_EQ(r.pages.size(), 1u);
    const auto rectOf = [&](const char* name) {
        for (const Primitive& p : r.pages[0].items)
            if (p.objectName == QLatin1String(name))
                return p.rect;
        return QRectF();
    };
    const QRectF name = rectOf("Nombre"), address = rectOf("Direccion"), nif = rectOf("Nif");
    // The name grows past 10 mm, so the shifts checked below are larger than the rounding.
    EXPECT_GT(name.height(), 10);
    // Each text started where the one above ended, and after the growth it must still start
    // exactly at the new bottom of that text.
    EXPECT_NEAR(address.top(), name.bottom(), 1e-9);
    EXPECT_NEAR(nif.top(), address.bottom(), 1e-9);
}

// Each master record prints "Doc n" in a 10 mm band, followed by detail rows printed as "n.m"; the
// detail band is tied to its master by master="Doc", and %1 is the keepTogether flag under test.
QString masterDetail(bool keepTogether)
{
    return pageFrame(QStringLiteral(
                         "<band type=\"MasterData\" name=\"Doc\" height=\"10\" dataset=\"frxDBDataset1\" keepTogether=\"%1\">"
                         "<text name=\"Doc\" left=\"0\" top=\"0\" width=\"80\" height=\"10\">Doc [frxDBDataset1.\"N\"]</text></band>"
                         "<band type=\"DetailData\" name=\"Lin\" height=\"10\" dataset=\"frxDBDataset2\" master=\"Doc\">"
                         "<text name=\"Lin\" left=\"0\" top=\"0\" width=\"80\" height=\"10\">[frxDBDataset1.\"N\"].[frxDBDataset2.\"N\"]</text></band>")
                         .arg(keepTogether ? QStringLiteral("true") : QStringLiteral("false")));
}

TEST(Pagination, KeepTogetherMovesARecordWithItsDetails)
{
    for (const bool keep : {false, true}) {
        // Both sets hold three rows, and the test expects each document to print with all three
        // lines, which makes 40 mm per document.
        auto docs = rows(3);
        auto lines = rows(3);
        const PreparedReport r =
            build(masterDetail(keep), {{QStringLiteral("frxDBDataset1"), docs.get()}, {QStringLiteral("frxDBDataset2"), lines.get()}});
        QList<QStringList> pages;
        for (const PreparedPage& p : r.pages) {
            QStringList t = objectTexts(p, QStringLiteral("Doc")) + objectTexts(p, QStringLiteral("Lin"));
            pages << t;
        }
        if (keep) {
            // 40 mm per document: one per page, never split.
            ASSERT_EQ(pages.size(), 3) << "keep";
            // With 60 mm of body a 40 mm document fits but two do not, so each page holds one Doc
            // and its three Lin texts, which makes 4 entries.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(pages[i].size(), 4) << "page " << i + 1;
            EXPECT_EQ(objectTexts(r.pages[1], QStringLiteral("Pie")), QStringList{QStringLiteral("2/3")});
        } else {
            // 60 mm of body: document 2 and its first line end page 1, its other
            // lines go on to page 2.
            ASSERT_EQ(pages.size(), 2);
            EXPECT_TRUE(pages[0].contains(QStringLiteral("Doc 2")));
            EXPECT_TRUE(pages[0].contains(QStringLiteral("2.1")));
            EXPECT_TRUE(pages[1].contains(QStringLiteral("2.2")));
        }
    }
}

TEST(Pagination, GroupsWithFootersSumsAndNewPages)
{
    // The group header breaks on Grupo and %1 fills startNewPage; the group footer prints SUM and
    // MAX over the group just ended, and the summary prints SUM, AVG and MIN over all rows.
    const QString bands = QStringLiteral(
        "<band type=\"GroupHeader\" name=\"G\" height=\"5\" data=\"Datos\" condition=\"frxDBDataset1.&quot;Grupo&quot;\" startNewPage=\"%1\">"
        "<text name=\"GCab\" left=\"0\" top=\"0\" width=\"80\" height=\"5\">Grupo [frxDBDataset1.\"Grupo\"]</text></band>"
        "<band type=\"MasterData\" name=\"Datos\" height=\"5\" dataset=\"frxDBDataset1\">"
        "<text name=\"Fila\" left=\"0\" top=\"0\" width=\"20\" height=\"5\">[Line#]:[frxDBDataset1.\"N\"]</text></band>"
        "<band type=\"GroupFooter\" name=\"GF\" height=\"5\" data=\"Datos\">"
        "<text name=\"GPie\" left=\"0\" top=\"0\" width=\"80\" height=\"5\">[SUM(&lt;frxDBDataset1.\"Importe\"&gt;, Datos)] [MAX(&lt;frxDBDataset1.\"Importe\"&gt;, Datos)]</text></band>"
        "<band type=\"Summary\" name=\"Resumen\" height=\"5\">"
        "<text name=\"Total\" left=\"0\" top=\"0\" width=\"80\" height=\"5\">[SUM(&lt;frxDBDataset1.\"Importe\"&gt;, Datos)] [AVG(&lt;frxDBDataset1.\"Importe\"&gt;, Datos)] [MIN(&lt;frxDBDataset1.\"Importe\"&gt;, Datos)]</text></band>");
    for (const bool newPage : {false, true}) {
        auto ds = rows(6); // A: 1..3, B: 4..6
        const PreparedReport r = build(pageFrame(bands.arg(newPage ? QStringLiteral("true") : QStringLiteral("false"))),
                                       {{QStringLiteral("frxDBDataset1"), ds.get()}});
        QStringList heads, feet;
        for (const PreparedPage& p : r.pages) {
            heads += objectTexts(p, QStringLiteral("GCab"));
            feet += objectTexts(p, QStringLiteral("GPie"));
        }
        EXPECT_EQ(heads, (QStringList{QStringLiteral("Grupo A"), QStringLiteral("Grupo B")}));
        // Group A: 1 + 2 + 3 = 6 with a maximum of 3; group B: 4 + 5 + 6 = 15 with a maximum of 6.
        EXPECT_EQ(feet, (QStringList{QStringLiteral("6 3"), QStringLiteral("15 6")}));
        // Over all six rows: the sum is 21, the average 3.5 is printed with a decimal comma, and
        // the minimum is 1.
        EXPECT_EQ(objectTexts(r.pages.back(), QStringLiteral("Total")), QStringList{QStringLiteral("21 3,5 1")});
        // Without startNewPage the six rows and their bands fit on one page; with it, group B
        // starts page 2.
        EXPECT_EQ(int(r.pages.size()), newPage ? 2 : 1);
        // [Line#] keeps counting across groups, so the last row prints 6, not 3.
        EXPECT_EQ(objectTexts(r.pages.back(), QStringLiteral("Fila")).last(), QStringLiteral("6:6"));
    }
}

} // namespace
