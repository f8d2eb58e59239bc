// Editing a template without windows: snapping, bands and objects, alignment, undo,
// properties, copy and paste, saving, the expression model and the sample preview.

#include "designer_test_support.h"

#include "reports/template_xml.h"
#include "reports/ui/designer/designer_model.h"
#include "reports/ui/designer/expression_model.h"
#include "reports/ui/designer/geometry_model.h"
#include "reports/ui/designer/layout_model.h"
#include "reports/ui/designer/properties_model.h"
#include "reports/ui/designer/sample_data_model.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::reports::ui;

namespace {

class Designer : public ::testing::Test {
protected:
    void SetUp() override { test::designerApp(); }
};

// Compares templates through their XML text, the same form the file uses.
QByteArray xmlOf(const ReportTemplate& r)
{
    return templateToXml(r);
}

// Puts the object's placement in one rectangle, so position and size compare in a single check.
QRectF rectOf(const ReportObject& o)
{
    return QRectF(o.left, o.top, o.width, o.height);
}

} // namespace

TEST_F(Designer, SnappingPrefersNearEdgesOverTheGrid)
{
    SnapSettings s; // grid 2.5, edges within 1 mm
    // Each case gives the value to snap, the edges of other objects, whether edge snapping is on,
    // and the expected result. For example, 11.3 is 4.52 grid steps of 2.5, so it rounds to 5
    // steps, 12.5. The edge 11.9 lies 0.6 from 11.3, inside the 1 mm tolerance, while 12.4 lies
    // 1.1 away.
    struct Case {
        double value;
        std::vector<double> targets;
        bool edges;
        double expected;
    } cases[] = {
        {11.3, {}, true, 12.5},          // grid only
        {11.3, {11.9}, true, 11.9},      // an edge within the tolerance wins
        {11.3, {12.4}, true, 12.5},      // too far: back to the grid
        {11.3, {11.9}, false, 12.5},     // edges switched off
        {-1.3, {}, true, -2.5},          // negative values round to the nearest line too
    };
    for (const Case& c : cases) {
        s.toEdges = c.edges;
        EXPECT_DOUBLE_EQ(snapCoordinate(c.value, c.targets, s), c.expected) << c.value;
    }
    // With the grid off and no edge in reach, the value is left as it is.
    s.toEdges = true;
    s.toGrid = false;
    EXPECT_DOUBLE_EQ(snapCoordinate(11.3, {}, s), 11.3);

    // A moved rectangle keeps its size; its right edge sticks to a neighbour's left.
    s.toGrid = true;
    // The rectangle spans 20.4 to 60.4. Its right edge lies 0.6 from the neighbour's left edge at
    // 61, so the rectangle shifts by 0.6 to start at 21, and its top of 0.3 snaps to the grid line
    // at 0.
    const QRectF moved = snapMovedRect(QRectF(20.4, 0.3, 40, 5), {QRectF(61, 10, 40, 5)}, s);
    EXPECT_EQ(moved, QRectF(21, 0, 40, 5));
    // Resizing never turns a rectangle inside out.
    const QRectF shrunk = resizeRect(QRectF(0, 0, 10, 5), Handle::Right, QPointF(-30, 0), {}, s, 1.0);
    EXPECT_DOUBLE_EQ(shrunk.left(), 0);
    EXPECT_DOUBLE_EQ(shrunk.width(), 1.0);
}

TEST_F(Designer, AddedBandsTakeTheirPlaceAndObjectsSnapIntoThem)
{
    // The bands are added in a mixed order, and each lands at its place in the report's band
    // order.
    DesignerDocument doc;
    doc.setTemplate(ReportTemplate{});
    doc.addBand(BandType::MasterData);
    doc.addBand(BandType::PageFooter);
    doc.addBand(BandType::ReportTitle);
    // The indices returned by addBand are positions at the time of the call. Footer goes in at 2,
    // then DetailData is also put at 2, which pushes Footer to 3.
    const int footer = doc.addBand(BandType::Footer);
    const int detail = doc.addBand(BandType::DetailData);
    QStringList order;
    for (const Band& b : doc.report().bands)
        order << b.name;
    // Each band is named with its type name followed by a number starting at 1.
    EXPECT_EQ(order, (QStringList{QStringLiteral("ReportTitle1"), QStringLiteral("MasterData1"), QStringLiteral("DetailData1"), QStringLiteral("Footer1"), QStringLiteral("PageFooter1")}));
    // The new footer and the new detail band both link to MasterData1, the data band already
    // present.
    EXPECT_EQ(doc.report().bands[size_t(footer + 1)].data, QStringLiteral("MasterData1")); // the detail went before it
    EXPECT_EQ(doc.report().bands[size_t(detail)].master, QStringLiteral("MasterData1"));

    // Band 1 is MasterData1. The drop point (11.3, 2.2) snaps to the grid at (12.5, 2.5), and a
    // new text object is 40 by 5.
    const ObjectRef ref = doc.addObject(1, ObjectKind::Text, QPointF(11.3, 2.2));
    const ReportObject* o = doc.object(ref);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, QStringLiteral("Memo1"));
    EXPECT_EQ(rectOf(*o), QRectF(12.5, 2.5, 40, 5));
    // The band height becomes the object's bottom, 2.5 + 5 = 7.5.
    EXPECT_DOUBLE_EQ(doc.report().bands[1].height, 7.5); // grown to hold the object
    // A newly added object becomes the only selected object.
    EXPECT_EQ(doc.selectedObjects(), (std::vector<ObjectRef>{ref}));
    // Text objects are named Memo plus the next free number; a drop at the origin still gets a
    // fresh name.
    EXPECT_EQ(doc.object(doc.addObject(1, ObjectKind::Text, QPointF()))->name, QStringLiteral("Memo2"));
}

TEST_F(Designer, AlignmentFollowsTheFirstSelectedObject)
{
    const QRectF a(10, 2, 40, 5);
    // The reference a = (10, 2, 40, 5) has its right edge at 50, its bottom at 7 and its centre at
    // (30, 4.5). The 20 by 10 object b moves to match. For example, Bottom puts b's top at 7 - 10
    // = -3, and CenterVertical puts it at 4.5 - 5 = -0.5.
    struct Case {
        Alignment alignment;
        QRectF b;
    } cases[] = {
        {Alignment::Left, {10, 8, 20, 10}},           {Alignment::Right, {30, 8, 20, 10}},
        {Alignment::Top, {35, 2, 20, 10}},            {Alignment::Bottom, {35, -3, 20, 10}},
        {Alignment::CenterHorizontal, {20, 8, 20, 10}}, {Alignment::CenterVertical, {35, -0.5, 20, 10}},
        {Alignment::SameWidth, {35, 8, 40, 10}},      {Alignment::SameHeight, {35, 8, 20, 5}},
    };
    for (const Case& c : cases) {
        // A fresh document for each case, so the alignments don't build on one another.
        DesignerDocument doc;
        ReportTemplate t = test::twoObjects();
        auto& objs = t.bands[0].objects;
        objs[0].left = a.left(); objs[0].top = a.top(); objs[0].width = a.width(); objs[0].height = a.height();
        objs[1].left = 35; objs[1].top = 8; objs[1].width = 20; objs[1].height = 10;
        doc.setTemplate(t);
        // The first reference, {0, 0}, is the one the other object follows.
        doc.selectObjects({{0, 0}, {0, 1}});
        doc.alignSelection(c.alignment);
        // The reference object never moves.
        EXPECT_EQ(rectOf(doc.report().bands[0].objects[0]), a) << int(c.alignment);
        EXPECT_EQ(rectOf(doc.report().bands[0].objects[1]), c.b) << int(c.alignment);
    }
}

TEST_F(Designer, UndoAndRedoRestoreEveryStep)
{
    DesignerDocument doc;
    doc.setTemplate(test::twoObjects());
    const QByteArray original = xmlOf(doc.report());

    // Seven undo steps follow: the band, the object, the two moves merged into one, the bold flag,
    // the orientation, and the two deletions.
    doc.addBand(BandType::PageHeader);
    const ObjectRef added = doc.addObject(0, ObjectKind::Barcode, QPointF(5, 5), QStringLiteral("qr"));
    doc.selectObject({1, 0});
    doc.moveSelection(2.5, 0, 7);
    doc.moveSelection(2.5, 0, 7); // merged with the one before
    ASSERT_OK(doc.setObjectProperty({1, 1}, QStringLiteral("bold"), QStringLiteral("true")));
    ASSERT_OK(doc.setReportProperty(QStringLiteral("orientation"), QStringLiteral("landscape")));
    doc.selectObject(added);
    doc.deleteSelection();
    doc.selectBand(1);
    doc.deleteSelection();
    const QByteArray edited = xmlOf(doc.report());
    // The document counts as modified after these edits and, as checked below, not once every step
    // is undone.
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.undoStack()->count(), 7);

    // Undoing every step must give back the exact XML of the original.
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
    EXPECT_EQ(xmlOf(doc.report()), original);
    EXPECT_FALSE(doc.modified());
    while (doc.undoStack()->canRedo())
        doc.undoStack()->redo();
    EXPECT_EQ(xmlOf(doc.report()), edited);

    // The moves before the property change were one step of 5 mm.
    for (int i = 0; i < 4; ++i)
        doc.undoStack()->undo();
    EXPECT_DOUBLE_EQ(doc.report().bands[1].objects[0].left, 5);
    doc.undoStack()->undo();
    // One more undo removes both moves at once, back to the original left edge of 0.
    EXPECT_DOUBLE_EQ(doc.report().bands[1].objects[0].left, 0);
}

TEST_F(Designer, SelectionNeverPointsPastTheTemplateAfterUndo)
{
    DesignerDocument doc;
    doc.setTemplate(test::twoObjects());
    const ObjectRef added = doc.addObject(0, ObjectKind::Text, QPointF(0, 15));
    // The selection holds an original object and the one just added.
    doc.selectObjects({{0, 0}, added});
    // Undoing the addition removes the object, and its reference is dropped from the selection.
    doc.undoStack()->undo();
    EXPECT_EQ(doc.selectedObjects(), (std::vector<ObjectRef>{ObjectRef{0, 0}}));
    doc.alignSelection(Alignment::Left); // a single object: nothing to do, no crash
    // Aligning a single object adds no command, so the stack still holds only the addition.
    EXPECT_EQ(doc.undoStack()->count(), 1);
}

TEST_F(Designer, PropertiesAcceptOnlyValuesTheTemplateCanHold)
{
    // Each case sets a property on a default object of the given kind and says whether it must be
    // accepted. A comma decimal such as "12,5" is read as a number, "nan" is refused, and an empty
    // fill is accepted.
    struct Case {
        ObjectKind kind;
        const char* name;
        const char* value;
        bool ok;
    } cases[] = {
        {ObjectKind::Text, "width", "12,5", true},
        {ObjectKind::Text, "width", "-3", false},
        {ObjectKind::Line, "height", "-3", true}, // lines may go up
        {ObjectKind::Text, "size", "0", false},
        {ObjectKind::Text, "color", "#12ab34", true},
        {ObjectKind::Text, "color", "verdoso", false},
        {ObjectKind::Text, "fill", "", true},
        {ObjectKind::Text, "align", "middle", false},
        {ObjectKind::Text, "frame", "left bottom", true},
        {ObjectKind::Text, "frame", "left diagonal", false},
        {ObjectKind::Text, "field", "frxDBDataset1.Logo", false}, // a text has no picture field
        {ObjectKind::Barcode, "kind", "QR", true},
        {ObjectKind::Barcode, "kind", "ean13", false},
        {ObjectKind::Text, "width", "nan", false},
        {ObjectKind::Chart, "value", " ", false}, // the reader refuses a chart without one
    };
    for (const Case& c : cases) {
        ReportObject o;
        o.kind = c.kind;
        // Records width and height as text before the call, so a refused value can be shown to
        // leave the size untouched.
        const QByteArray before = QByteArray::number(o.width) + QByteArray::number(o.height);
        const Status s = setObjectProperty(o, QLatin1String(c.name), QLatin1String(c.value));
        EXPECT_EQ(s.ok(), c.ok) << c.name << "=" << c.value;
        if (!c.ok) {
            EXPECT_EQ(QByteArray::number(o.width) + QByteArray::number(o.height), before);
        }
    }
    ReportObject frame;
    ASSERT_OK(setObjectProperty(frame, QStringLiteral("frame"), QStringLiteral("left bottom")));
    // The frame words set only the sides they name.
    EXPECT_TRUE(frame.frame.left && frame.frame.bottom && !frame.frame.top && !frame.frame.right);

    // Band names stay unique, and the bands linked to a renamed band follow it.
    ReportTemplate t = test::twoObjects();
    Band footer;
    footer.type = BandType::Footer;
    footer.name = QStringLiteral("Footer1");
    footer.data = QStringLiteral("MasterData1");
    t.bands.push_back(footer);
    // Names clash regardless of case, so "footer1" is already taken by Footer1.
    EXPECT_FALSE(setBandProperty(t, 0, QStringLiteral("name"), QStringLiteral("footer1")).ok());
    // Renaming band 0 rewrites the data link of the footer that pointed at the old name.
    ASSERT_OK(setBandProperty(t, 0, QStringLiteral("name"), QStringLiteral("Lineas")));
    EXPECT_EQ(t.bands[1].data, QStringLiteral("Lineas"));

    // The page keeps a printable area; paper sizes set both sides.
    EXPECT_FALSE(setReportProperty(t, QStringLiteral("marginLeft"), QStringLiteral("205")).ok());
    // A paper name sets width and height together; A5 is 148 by 210 mm.
    ASSERT_OK(setReportProperty(t, QStringLiteral("paper"), QStringLiteral("A5")));
    EXPECT_EQ(QSizeF(t.page.width, t.page.height), QSizeF(148, 210));
    ASSERT_OK(setReportProperty(t, QStringLiteral("author"), QStringLiteral("English")));
    EXPECT_EQ(t.author, QStringLiteral("English"));
}

TEST_F(Designer, PastedObjectsGetNewNamesAndDoNotHideTheOriginals)
{
    DesignerDocument doc;
    ReportTemplate t = test::twoObjects();
    Band header;
    header.type = BandType::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 10;
    t.bands.push_back(header);
    doc.setTemplate(t);
    doc.selectObjects({{0, 0}, {0, 1}});
    // The clipboard form is XML text, which paste parses; broken text is refused further down.
    const QByteArray clip = doc.copySelection();

    // Pasted into the band that holds the originals, the copies get new names and are shifted 2.5
    // mm both ways so they don't cover the originals.
    ASSERT_TRUE(doc.paste(clip));
    const auto& objs = doc.report().bands[0].objects;
    ASSERT_EQ(objs.size(), 4u);
    EXPECT_EQ(objs[2].name, QStringLiteral("Memo1"));
    EXPECT_EQ(objs[3].name, QStringLiteral("Memo2"));
    EXPECT_EQ(rectOf(objs[2]), rectOf(objs[0]).translated(2.5, 2.5));
    // The pasted copies become the selection.
    EXPECT_EQ(doc.selectedObjects(), (std::vector<ObjectRef>{{0, 2}, {0, 3}}));

    // Band 1 is the empty page header.
    doc.selectBand(1);
    ASSERT_TRUE(doc.paste(clip));
    EXPECT_EQ(rectOf(doc.report().bands[1].objects[0]), rectOf(objs[0])); // nothing to hide there
    EXPECT_FALSE(doc.paste("<report><broken"));
}

TEST_F(Designer, SavingWritesWhatReloads)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("2.fr3"));
    const QString source = QStringLiteral(VELMORA_SOURCE_DIR) + QStringLiteral("/resources/reports/blank.fr3");
    // Starts from the shipped blank template when the source tree has it, otherwise from the test
    // template.
    ReportTemplate start = QFile::exists(source) ? *loadTemplate(source) : test::twoObjects();
    ASSERT_OK(saveTemplate(start, file));

    DesignerDocument doc;
    ASSERT_OK(doc.load(file));
    // A template without bands gets one, so objects can be added to band 0.
    if (doc.report().bands.empty())
        doc.addBand(BandType::MasterData);
    const ObjectRef text = doc.addObject(0, ObjectKind::Text, QPointF(5, 0));
    ASSERT_OK(doc.setObjectProperty(text, QStringLiteral("text"), QStringLiteral("Total: [frxDBDataset2.\"TOTAL\"]")));
    ASSERT_OK(doc.setObjectProperty(text, QStringLiteral("fill"), QStringLiteral("#1f3b5a")));
    doc.addObject(0, ObjectKind::Chart, QPointF(0, 10));
    doc.addObject(0, ObjectKind::Picture, QPointF(50, 10));
    ASSERT_OK(doc.setReportProperty(QStringLiteral("author"), QStringLiteral("Deutsch")));
    // save writes to the file the document was loaded from and marks the document unmodified.
    ASSERT_OK(doc.save());
    EXPECT_FALSE(doc.modified());

    Result<ReportTemplate> reloaded = loadTemplate(file);
    ASSERT_OK(reloaded);
    // The reloaded file gives the same XML as the document in memory.
    EXPECT_EQ(xmlOf(*reloaded), xmlOf(doc.report()));
    EXPECT_EQ(reloaded->author, QStringLiteral("Deutsch"));

    // A file that cannot be written leaves the document modified.
    doc.addBand(BandType::Summary);
    // The folder does not exist, so writing fails. The document stays modified and keeps its old
    // file name.
    EXPECT_FALSE(doc.saveAs(dir.filePath(QStringLiteral("missing/folder/2.fr3"))).ok());
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.fileName(), file);
}

TEST_F(Designer, HitTestingFindsHandlesObjectsAndBandEdges)
{
    const ReportTemplate t = test::twoObjects();
    const DesignLayout layout = layoutBands(t);
    const QPointF area = layout.slot(0)->area.topLeft(); // (10, 15)
    // Each case gives a point, the current selection, and the object, handle and band-edge flag
    // the hit must report.
    struct Case {
        QPointF point; // band coordinates
        std::vector<ObjectRef> selected;
        ObjectRef object;
        Handle handle;
        bool bandBottom;
    } cases[] = {
        {{20, 2}, {}, {0, 0}, Handle::Move, false},
        {{40, 5}, {{0, 0}}, {0, 0}, Handle::BottomRight, false},
        {{40, 5}, {}, {0, 0}, Handle::Move, false}, // handles only on selected objects
        {{50, 20}, {}, {}, Handle::None, true},
        {{50, 12}, {}, {}, Handle::None, false},
    };
    for (const Case& c : cases) {
        // Every point lies in band 0. (40, 5) hits a handle only while {0, 0} is selected. (50,
        // 20) lies on the band's bottom edge, and (50, 12) is inside the band but on no object.
        const Hit hit = hitTest(t, layout, area + c.point, c.selected, 1.0);
        EXPECT_EQ(hit.object, c.object) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(hit.handle, c.handle) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(hit.bandBottom, c.bandBottom) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(hit.band, 0);
    }
}

TEST_F(Designer, ExpressionModelListsTheFieldsTheTemplateReads)
{
    const ReportTemplate t = test::designerTemplate(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" name="X">
 <query name="qClientes"><sql>SELECT * FROM CLIENTES WHERE Provincia = :P</sql><param name="P" value="frxDBDataset2.&quot;Provincia&quot;"/></query>
 <band type="MasterData" name="MasterData1" height="10" dataset="frxDBDataset5">
  <text left="0" top="0" width="40" height="5" visibleWhen="&lt;frxDBDataset2.&quot;Activo&quot;&gt;">[frxDBDataset2."Nombre"] [FormatFloat('0.00', frxDBDataset3.Importe)] [qClientes."Nombre"]</text>
  <picture left="50" top="0" width="20" height="10" field="frxDBDataset1.ImagenCabecera"/>
 </band>
</report>)"));
    // frxDBDataset1 is given a known field, NIF; fields found in the template are added after the
    // known ones.
    const std::vector<DatasetFields> sets = templateDatasets(t, {{QStringLiteral("frxDBDataset1"), {QStringLiteral("NIF")}}});
    QStringList names;
    for (const DatasetFields& d : sets)
        names << d.name;
    // frxDBDataset1 to frxDBDataset5 come first, including frxDBDataset4, which the template never
    // reads.
    EXPECT_EQ(names.mid(0, 5), (QStringList{QStringLiteral("frxDBDataset1"), QStringLiteral("frxDBDataset2"), QStringLiteral("frxDBDataset3"), QStringLiteral("frxDBDataset4"), QStringLiteral("frxDBDataset5")}));
    // There are fourteen datasets in all, with the frxQR sets after the numbered ones and the
    // query last.
    EXPECT_EQ(names.size(), 14);
    EXPECT_EQ(names[5], QStringLiteral("frxQR1"));
    EXPECT_EQ(names.last(), QStringLiteral("qClientes"));
    EXPECT_EQ(sets[0].fields, (QStringList{QStringLiteral("NIF"), QStringLiteral("ImagenCabecera")}));
    // frxDBDataset2 collects fields from the query parameter, the text and the visibleWhen
    // condition, in that order, without brackets or quotes.
    EXPECT_EQ(sets[1].fields, (QStringList{QStringLiteral("Provincia"), QStringLiteral("Nombre"), QStringLiteral("Activo")}));
    // A field written inside a function call, without quotes, is still found.
    EXPECT_EQ(sets[2].fields, QStringList{QStringLiteral("Importe")});
    EXPECT_EQ(sets.back().fields, QStringList{QStringLiteral("Nombre")});

    // Inserting a field quotes its name, so spaces and accented letters survive.
    EXPECT_EQ(fieldInText(QStringLiteral("frxDBDataset1"), QStringLiteral("Razón social")),
              QStringLiteral("[frxDBDataset1.\"Razón social\"]"));
    QStringList functions;
    for (const FunctionInfo& f : reportFunctions())
        functions << f.name.toLower();
    // Names are compared in lower case, so removeDuplicates returning 0 means no two functions
    // differ only by case.
    for (const char* expected : {"formatfloat", "iif", "nz", "sum", "uppercase", "qround"})
        EXPECT_TRUE(functions.contains(QLatin1String(expected))) << expected;
    EXPECT_EQ(functions.removeDuplicates(), 0);
}

TEST_F(Designer, SamplePreviewBuildsTemplatesWithQueriesAndFields)
{
    const ReportTemplate t = test::designerTemplate(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" name="X">
 <query name="qClientes"><sql>SELECT * FROM CLIENTES</sql></query>
 <band type="PageHeader" name="PageHeader1" height="10"><text left="0" top="0" width="80" height="5">Listado [Page#]</text></band>
 <band type="MasterData" name="MasterData1" height="6" dataset="qClientes">
  <text left="0" top="0" width="80" height="5">[qClientes."Nombre"] [frxDBDataset1."Nombre"]</text>
 </band>
</report>)"));
    // With no data passed in, the build still succeeds with one page, whose header shows page
    // number 1.
    Result<PreparedReport> pages = buildSampleReport(t, {});
    ASSERT_OK(pages);
    ASSERT_EQ(pages->pageCount(), 1);
    EXPECT_TRUE(pages->plainText().contains(QStringLiteral("Listado 1")));

    ReportTemplate broken = t;
    // An unknown function makes the sample build fail rather than print the text as it stands.
    broken.bands[0].objects[0].text = QStringLiteral("[NoSuchFunction(1)]");
    EXPECT_FALSE(buildSampleReport(broken, {}).ok());
}
