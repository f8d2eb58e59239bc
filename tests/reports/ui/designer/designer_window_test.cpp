// The designer's widgets driven as a user drives them: mouse drags on the canvas,
// arrow keys, the tool palette, the property sheet, the expression editor and Ctrl+S.

#include "designer_test_support.h"

#include "data/recordset/record_set.h"
#include "reports/report_engine.h"
#include "reports/template_xml.h"
#include "reports/ui/designer/designer_canvas.h"
#include "reports/ui/designer/designer_environment.h"
#include "reports/ui/designer/designer_window.h"
#include "reports/ui/designer/expression_dialog.h"
#include "reports/ui/designer/property_editor.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace velmora;
using namespace velmora::reports;
using namespace velmora::reports::ui;

namespace {

// SetUp makes the shared QApplication before any widget is built. The designer environment is
// emptied before and after each test, so datasets installed by one test, as in the expression
// editor test, never reach another.
class DesignerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::designerApp();
        setDesignerEnvironment({});
    }
    void TearDown() override { setDesignerEnvironment({}); }
};

// Sends one synthetic mouse event to the canvas, turning a page position in millimetres into
// widget pixels with the canvas's own mapping. The event's button is always LeftButton; `buttons`
// is the held state, which callers pass as NoButton on release. sendEvent delivers synchronously,
// so the document has already changed when this returns.
void mouse(DesignerCanvas* canvas, QEvent::Type type, QPointF pageMm, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at = canvas->toWidget(pageMm);
    QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton, buttons, modifiers);
    QCoreApplication::sendEvent(canvas, &event);
}

// Presses at `from`, moves in two steps to `to` and releases (page millimetres).
void drag(DesignerCanvas* canvas, QPointF from, QPointF to)
{
    // Two moves rather than one give the canvas an intermediate position, as a real drag would.
    mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(canvas, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Sends only the key press; the tests below act on the press alone, with no release.
void key(QWidget* w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QCoreApplication::sendEvent(w, &press);
}

// Puts an object's geometry into one QRectF, so a whole position and size can be checked in one
// expectation.
QRectF rectOf(const ReportObject& o)
{
    return QRectF(o.left, o.top, o.width, o.height);
}

// The band area of twoObjects() starts at (10, 15) on the page: margins of 10 mm and
// the caption strip above the band.
const QPointF kBand(10, 15);

} // namespace

TEST_F(DesignerWindow, MouseMovesAndResizesObjectsWithSnapping)
{
    TFormDesigner window;
    window.document()->setTemplate(test::twoObjects());
    DesignerCanvas* canvas = window.canvas();
    // A freshly set template starts with an empty undo stack, so each later count is the number of
    // edits made by the mouse.
    ASSERT_EQ(window.document()->undoStack()->count(), 0);

    // A's right edge comes within 0.6 mm of B's left edge: it sticks there, off the grid.
    drag(canvas, kBand + QPointF(20, 2.5), kBand + QPointF(40.4, 2.8));
    const auto& objects = window.document()->report().bands[0].objects;
    EXPECT_EQ(rectOf(objects[0]), QRectF(21, 0, 40, 5));
    EXPECT_EQ(window.document()->undoStack()->count(), 1);

    // Bottom-right handle: the new edges go to the grid.
    drag(canvas, kBand + QPointF(61, 5), kBand + QPointF(66.2, 5.3));
    // A's bottom-right corner at (61, 5) is dragged to (66.2, 5.3): the right edge goes to 65 and
    // the bottom back to 5, so the width becomes 65 - 21 = 44.
    EXPECT_EQ(rectOf(objects[0]), QRectF(21, 0, 44, 5));

    // The band's bottom edge sets its height, on the grid.
    drag(canvas, kBand + QPointF(120, 20), kBand + QPointF(120, 26.1));
    // The band's bottom edge lies at y 20 of the band area; dropped at 26.1, the height lands on
    // 25 rather than 27.5.
    EXPECT_DOUBLE_EQ(window.document()->report().bands[0].height, 25);

    // A click without movement changes nothing.
    const int steps = window.document()->undoStack()->count();
    // (70, 12) lies inside B, which spans 61..101 by 10..15, so the click selects B alone and
    // records no undo step.
    drag(canvas, kBand + QPointF(70, 12), kBand + QPointF(70, 12));
    EXPECT_EQ(window.document()->undoStack()->count(), steps);
    EXPECT_EQ(window.document()->selectedObjects(), (std::vector<ObjectRef>{ObjectRef{0, 1}}));
}

TEST_F(DesignerWindow, ShiftClickSelectsSeveralAndAnObjectDroppedOnAnotherBandMovesThere)
{
    TFormDesigner window;
    ReportTemplate t = test::twoObjects();
    // A second band after the master band, so an object can be dragged out of one band's area into
    // another's.
    Band footer;
    footer.type = BandType::Footer;
    footer.name = QStringLiteral("Footer1");
    footer.height = 10;
    t.bands.push_back(footer);
    window.document()->setTemplate(t);
    DesignerCanvas* canvas = window.canvas();

    // A plain click on A, then a Shift-click on B, extends the selection instead of replacing it.
    mouse(canvas, QEvent::MouseButtonPress, kBand + QPointF(5, 2), Qt::LeftButton);
    mouse(canvas, QEvent::MouseButtonRelease, kBand + QPointF(5, 2), Qt::NoButton);
    mouse(canvas, QEvent::MouseButtonPress, kBand + QPointF(70, 12), Qt::LeftButton, Qt::ShiftModifier);
    mouse(canvas, QEvent::MouseButtonRelease, kBand + QPointF(70, 12), Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(window.document()->selectedObjects().size(), 2u);

    // The footer's area starts 20 + 1.5 + 5 mm below the master band's.
    mouse(canvas, QEvent::MouseButtonPress, kBand + QPointF(5, 2), Qt::LeftButton, Qt::ShiftModifier); // deselect A
    // After the Shift-press on A, A alone is selected through the document, so only A takes part
    // in the drop.
    window.document()->selectObject({0, 0});
    // Traced: the pointer ends 2 + 29 = 31 mm below the master band's top, which is 31 - 26.5 =
    // 4.5 mm into the footer. A was grabbed 2 mm below its top, so its new top there is 2.5.
    drag(canvas, kBand + QPointF(5, 2), kBand + QPointF(5, 2 + 26.5 + 2.5));
    const ReportTemplate& r = window.document()->report();
    ASSERT_EQ(r.bands[0].objects.size(), 1u);
    ASSERT_EQ(r.bands[1].objects.size(), 1u);
    EXPECT_EQ(r.bands[1].objects[0].name, QStringLiteral("A"));
    EXPECT_EQ(rectOf(r.bands[1].objects[0]), QRectF(0, 2.5, 40, 5));
    // One undo brings A back into the master band, so a move between bands is a single undo step.
    window.document()->undoStack()->undo();
    EXPECT_EQ(window.document()->report().bands[0].objects.size(), 2u);
}

TEST_F(DesignerWindow, ArrowKeysNudgeAsOneStepAndDeleteRemoves)
{
    TFormDesigner window;
    window.document()->setTemplate(test::twoObjects());
    DesignerCanvas* canvas = window.canvas();
    window.document()->selectObject({0, 1});
    // Three Right presses move B by 7.5 mm, 2.5 each, and Ctrl+Up moves it by 0.1 mm, yet the
    // stack holds one step: consecutive nudges merge.
    for (int i = 0; i < 3; ++i)
        key(canvas, Qt::Key_Right);
    key(canvas, Qt::Key_Up, Qt::ControlModifier);
    const auto& b = window.document()->report().bands[0].objects[1];
    EXPECT_DOUBLE_EQ(b.left, 61 + 7.5);
    EXPECT_DOUBLE_EQ(b.top, 10 - 0.1);
    EXPECT_EQ(window.document()->undoStack()->count(), 1);
    // Shift with an arrow resizes instead of moving: the height grows from 5 by one 2.5 mm step.
    key(canvas, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(window.document()->report().bands[0].objects[1].height, 7.5);

    key(canvas, Qt::Key_Delete);
    EXPECT_EQ(window.document()->report().bands[0].objects.size(), 1u);
    // Three undos take back the deletion, the resize and the merged nudge, in that order,
    // restoring B's original geometry.
    window.document()->undoStack()->undo();
    window.document()->undoStack()->undo();
    window.document()->undoStack()->undo();
    EXPECT_EQ(rectOf(window.document()->report().bands[0].objects[1]), QRectF(61, 10, 40, 5));
}

TEST_F(DesignerWindow, AnArmedToolAddsItsObjectWhereTheBandIsClicked)
{
    TFormDesigner window;
    window.document()->setTemplate(test::twoObjects());
    DesignerCanvas* canvas = window.canvas();
    QSignalSpy used(canvas, &DesignerCanvas::toolUsed);
    // Arming a tool makes the next press on a band insert an object instead of selecting. The
    // press at (105.3, 0.4) places the barcode at (105, 0), and the tool disarms after this one
    // use.
    canvas->setInsertTool(InsertTool{ObjectKind::Barcode, QStringLiteral("qr")});
    mouse(canvas, QEvent::MouseButtonPress, kBand + QPointF(105.3, 0.4), Qt::LeftButton);
    const auto& objects = window.document()->report().bands[0].objects;
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[2].kind, ObjectKind::Barcode);
    EXPECT_EQ(objects[2].barcodeKind, QStringLiteral("qr"));
    EXPECT_EQ(QPointF(objects[2].left, objects[2].top), QPointF(105, 0));
    EXPECT_EQ(used.count(), 1);
    EXPECT_FALSE(canvas->insertTool().has_value());
    // The QR code is painted with the printer's look: dark modules inside its box.
    const QImage image = canvas->grab().toImage();
    // The box assumes a 25 by 25 mm barcode from its insertion point. Pixels with a grey level
    // under 64 count as dark, and more than a fifth of the box must be dark.
    const QRectF box(canvas->toWidget(kBand + QPointF(105, 0)), canvas->toWidget(kBand + QPointF(130, 25)));
    int dark = 0;
    for (int y = int(box.top()); y < int(box.bottom()); ++y)
        for (int x = int(box.left()); x < int(box.right()); ++x)
            dark += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
    EXPECT_GT(dark, int(box.width() * box.height() / 5));
}

TEST_F(DesignerWindow, PropertySheetAppliesValuesAndRefusesBadOnes)
{
    DesignerDocument doc;
    doc.setTemplate(test::twoObjects());
    // The sheet edits the document directly, with no designer window, and its rows follow the
    // current selection.
    PropertyEditor sheet(&doc);
    QSignalSpy errors(&sheet, &PropertyEditor::errorRaised);

    EXPECT_GE(sheet.rowOf(QStringLiteral("marginLeft")), 0); // nothing selected: the report
    doc.selectObjects({{0, 0}, {0, 1}});
    const int width = sheet.rowOf(QStringLiteral("width"));
    ASSERT_GE(width, 0);
    // Writing a cell is how a user's edit reaches the sheet; processEvents lets any queued
    // handling run before the checks.
    sheet.item(width, 1)->setText(QStringLiteral("55"));
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(doc.report().bands[0].objects[0].width, 55);
    EXPECT_DOUBLE_EQ(doc.report().bands[0].objects[1].width, 55); // every selected object
    EXPECT_EQ(doc.undoStack()->count(), 1);

    // A value that is not a number is refused: one errorRaised carries the bad text, the cell is
    // put back to 55, and no undo step is added.
    sheet.item(sheet.rowOf(QStringLiteral("width")), 1)->setText(QStringLiteral("ancho"));
    QCoreApplication::processEvents();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().contains(QStringLiteral("ancho")));
    EXPECT_EQ(sheet.item(sheet.rowOf(QStringLiteral("width")), 1)->text(), QStringLiteral("55"));
    EXPECT_EQ(doc.undoStack()->count(), 1);

    const int bold = sheet.rowOf(QStringLiteral("bold"));
    sheet.item(bold, 1)->setCheckState(Qt::Checked);
    QCoreApplication::processEvents();
    EXPECT_TRUE(doc.report().bands[0].objects[0].font.bold);
}

TEST_F(DesignerWindow, ExpressionEditorInsertsFieldsTheEnginePrints)
{
    DesignerEnvironment env;
    // The environment supplies the dataset names and the fields that the dialog's tree lists.
    env.datasets = {{QStringLiteral("frxDBDataset2"), {QStringLiteral("Nombre"), QStringLiteral("Razón social")}}};
    setDesignerEnvironment(env);
    ReportTemplate t = test::twoObjects();

    ExpressionDialog content(t, QStringLiteral("Cliente: "), ExpressionDialog::Mode::Content);
    QTreeWidgetItem* field = nullptr;
    // Only a match whose parent node is the dataset counts, so a top-level item with the same text
    // is not taken.
    for (QTreeWidgetItem* item : content.tree()->findItems(QStringLiteral("Razón social"), Qt::MatchRecursive))
        if (item->parent() && item->parent()->text(0) == QLatin1String("frxDBDataset2"))
            field = item;
    ASSERT_NE(field, nullptr);
    // Emitting the tree's double-click signal runs what a user's double-click would. In content
    // mode the field is appended in brackets after the existing text.
    Q_EMIT content.tree()->itemDoubleClicked(field, 0);
    EXPECT_EQ(content.text(), QStringLiteral("Cliente: [frxDBDataset2.\"Razón social\"]"));

    ExpressionDialog condition(t, QString(), ExpressionDialog::Mode::Expression);
    condition.insertField(QStringLiteral("frxDBDataset2"), QStringLiteral("Nombre"));
    EXPECT_EQ(condition.text(), QStringLiteral("frxDBDataset2.\"Nombre\""));
    condition.editor()->clear();
    // A function goes in with its parentheses, and the next field lands between them.
    condition.insertFunction(QStringLiteral("UpperCase"));
    condition.insertField(QStringLiteral("frxDBDataset2"), QStringLiteral("Nombre"));
    EXPECT_EQ(condition.text(), QStringLiteral("UpperCase(frxDBDataset2.\"Nombre\")"));

    // What the editor wrote prints the field's value.
    t.bands[0].objects[0].text = content.text() + QStringLiteral(" / [") + condition.text() + QLatin1Char(']');
    // The object's text now joins both editor outputs as "Cliente: [frxDBDataset2."Razón social"]
    // / [UpperCase(frxDBDataset2."Nombre")]"; the width is raised to 150 to hold the longer text.
    t.bands[0].objects[0].width = 150;
    // A one-record set whose field names match the dataset's fields. post stores the record, and
    // first puts the cursor on it before the report reads it.
    recordset::RecordSet set;
    ASSERT_OK(set.addFieldDef(recordset::FieldDef::make(QStringLiteral("Nombre"), recordset::FieldKind::String, 50)));
    ASSERT_OK(set.addFieldDef(recordset::FieldDef::make(QStringLiteral("Razón social"), recordset::FieldKind::String, 50)));
    ASSERT_OK(set.createDataSet());
    ASSERT_OK(set.append());
    ASSERT_OK(set.field(0)->setValue(QStringLiteral("Acme")));
    ASSERT_OK(set.field(1)->setValue(QStringLiteral("Acme S.L.")));
    ASSERT_OK(set.post());
    ASSERT_OK(set.first());
    ReportData data;
    data.add(QStringLiteral("frxDBDataset2"), &set);
    // The set is registered under the dataset name the expressions use, so the engine resolves
    // both fields against it.
    Result<PreparedReport> pages = buildReport(t, data);
    ASSERT_OK(pages);
    EXPECT_TRUE(pages->plainText().contains(QStringLiteral("Cliente: Acme S.L. / ACME"))) << pages->plainText().toStdString();
}

TEST_F(DesignerWindow, CtrlSSavesIntoTheTemplateFile)
{
    QTemporaryDir dir;
    // The template is saved first, so the window opens a real file that Ctrl+S can write back to.
    const QString file = dir.filePath(QStringLiteral("7.fr3"));
    ASSERT_OK(saveTemplate(test::twoObjects(), file));
    TFormDesigner window;
    ASSERT_OK(window.openTemplate(file));
    // Adding a band marks the document changed, which the title shows with a trailing " *".
    window.document()->addBand(BandType::Summary);
    EXPECT_TRUE(window.windowTitle().endsWith(QLatin1String(" *")));

    // The save action is found by its standard Save shortcut rather than by name, which is how
    // Ctrl+S reaches it.
    QAction* save = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->shortcut() == QKeySequence(QKeySequence::Save))
            save = a;
    ASSERT_NE(save, nullptr);
    save->trigger();
    EXPECT_TRUE(window.saved());
    EXPECT_FALSE(window.windowTitle().endsWith(QLatin1String(" *")));
    Result<ReportTemplate> reloaded = loadTemplate(file);
    ASSERT_OK(reloaded);
    // Comparing the serialized XML checks that the file holds exactly the document, including the
    // new band under its generated name Summary1.
    EXPECT_EQ(templateToXml(*reloaded), templateToXml(window.document()->report()));
    EXPECT_NE(reloaded->band(QStringLiteral("Summary1")), nullptr);
}
