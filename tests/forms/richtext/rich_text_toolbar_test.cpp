// The shared format toolbar: it follows the selection of the edit it serves without
// changing the text, applies what the user presses, and sits above the mouse.

#include "forms/ui/rich_text_edit.h"
#include "forms/ui/rich_text_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using velmora::forms::DBRichEdit;
using velmora::forms::TFormQHelpers;

namespace {

// Returns the process-wide QApplication and creates it on the first call. argc and argv are static
// because QApplication keeps referring to them.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "forms_richtext_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A window with one rich edit holding "normal " + bold "negrita" + " rojo" in red,
// size 14.
struct Fixture {
    // As the first member it is initialised before window, so the QApplication exists before any
    // widget is built.
    QApplication& application = app();
    QWidget window;
    DBRichEdit* edit;

    // Builds three runs: positions 0–6 hold "normal ", 7–13 hold "negrita" in bold, and 14–18 hold
    // " rojo" in red at size 14. setModified(false) makes this text count as unedited, so a test
    // can tell whether the toolbar changed anything.
    Fixture()
    {
        window.resize(600, 400);
        auto* layout = new QVBoxLayout(&window);
        edit = new DBRichEdit(&window);
        layout->addWidget(edit);
        QTextCursor c(edit->document());
        c.insertText(QStringLiteral("normal "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QStringLiteral("negrita"), bold);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        red.setFontPointSize(14);
        c.insertText(QStringLiteral(" rojo"), red);
        edit->document()->setModified(false);
        window.show();
        // Showing the window, focusing the edit and processing events makes the later selection
        // changes reach a shown, focused edit.
        edit->setFocus();
        QApplication::processEvents();
    }

    // Places the anchor at from and the cursor at to. setTextCursor is what makes the edit report
    // the selection change that drives the toolbar; passing equal values gives an empty selection.
    void select(int from, int to)
    {
        QTextCursor c(edit->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    }
};

TEST(RichTextToolbar, ReflectsSelectionWithoutApplyingIt)
{
    Fixture f;
    int changes = 0;
    // contentsChange also fires for format-only changes, so any format the toolbar applied while
    // following the selection would raise this count.
    QObject::connect(f.edit->document(), &QTextDocument::contentsChange, [&](int, int, int) { ++changes; });
    const int undoSteps = f.edit->document()->availableUndoSteps();

    f.select(8, 12);  // inside "negrita"
    // existingInstance returns the toolbar only if something already created it, unlike
    // instance(). A non-null result here shows that the selection created it.
    TFormQHelpers* helpers = TFormQHelpers::existingInstance();
    ASSERT_NE(helpers, nullptr);
    EXPECT_TRUE(helpers->isVisible());
    EXPECT_EQ(helpers->richEdit(), f.edit);
    EXPECT_TRUE(helpers->boldAction()->isChecked());
    EXPECT_FALSE(helpers->italicAction()->isChecked());
    EXPECT_TRUE(helpers->leftAction()->isChecked());

    // Positions 15 to 18 lie inside the red, size-14 run, so the size box and colour box must
    // follow that run.
    f.select(15, 18);  // inside " rojo"
    EXPECT_FALSE(helpers->boldAction()->isChecked());
    EXPECT_EQ(helpers->fontSizeBox()->currentText(), QStringLiteral("14"));
    EXPECT_EQ(helpers->colorBox()->currentData().value<QColor>(), QColor(255, 0, 0));

    // Setting the buttons from the selection changed nothing in the text.
    EXPECT_EQ(changes, 0);
    // Undo steps are compared too, because a format change would add an undo step even if it were
    // undone.
    EXPECT_EQ(f.edit->document()->availableUndoSteps(), undoSteps);
    EXPECT_FALSE(f.edit->document()->isModified());

    // An empty selection hides the toolbar.
    f.select(3, 3);
    EXPECT_FALSE(helpers->isVisible());
}

TEST(RichTextToolbar, ButtonsApplyToTheSelection)
{
    Fixture f;
    f.select(0, 6);  // "normal"
    TFormQHelpers* helpers = TFormQHelpers::existingInstance();
    ASSERT_NE(helpers, nullptr);

    // Derecha is checkable. Triggering it a second time releases it and falls back to left
    // alignment, rather than keeping right.
    helpers->rightAction()->trigger();  // pressing Derecha
    // The mask drops vertical and direction flags, so only the horizontal alignment is compared.
    EXPECT_EQ(f.edit->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(helpers->rightAction()->isChecked());
    EXPECT_FALSE(helpers->leftAction()->isChecked());
    helpers->rightAction()->trigger();  // releasing it: left again
    EXPECT_EQ(f.edit->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_TRUE(helpers->leftAction()->isChecked());

    f.select(0, 6);
    helpers->boldAction()->trigger();
    QTextCursor probe(f.edit->document());
    // QTextCursor::charFormat gives the format of the character before the position. Position 3
    // probes the 'r' inside "normal"; position 7 probes the space at index 6, just outside the 0–6
    // selection.
    probe.setPosition(3);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(helpers->boldAction()->isChecked());
    probe.setPosition(7);  // the space after the selection was not touched
    EXPECT_NE(probe.charFormat().fontWeight(), QFont::Bold);

    f.select(0, 6);
    // Emitting activated directly acts like a user pick; setting the current index from code would
    // not emit this signal.
    helpers->colorBox()->activated(9);  // red, as the user picking it
    probe.setPosition(3);
    EXPECT_EQ(probe.charFormat().foreground().color(), QColor(255, 0, 0));

    // The list applies to the block holding the selection. A second trigger takes the block out of
    // the list, so bullets toggle.
    helpers->bulletsAction()->trigger();
    ASSERT_NE(f.edit->document()->begin().textList(), nullptr);
    EXPECT_TRUE(helpers->bulletsAction()->isChecked());
    helpers->bulletsAction()->trigger();
    EXPECT_EQ(f.edit->document()->begin().textList(), nullptr);

    // "Pretegido" does nothing: it keeps showing what the selection is.
    helpers->protectedAction()->trigger();
    EXPECT_FALSE(helpers->protectedAction()->isChecked());

    // The size box's font dialog, answered without a modal loop.
    helpers->setFontChooser([](QFont& font, QWidget*) {
        font.setPointSize(20);
        font.setItalic(true);
        return true;
    });
    f.select(0, 6);
    helpers->chooseFont();
    probe.setPosition(3);
    EXPECT_EQ(probe.charFormat().fontPointSize(), 20.0);
    EXPECT_TRUE(probe.charFormat().fontItalic());
    helpers->setFontChooser({});
}

TEST(RichTextToolbar, PlacedAboveTheMouseInsideTheEditWindow)
{
    struct Case {
        QPoint mouse;
        int height;
        QPoint expected;
    };
    // Each case traces one rule. At mouse y 200 with height 30, the top lands 50 above the mouse,
    // at 150. At y 30 the same offset gives -20, and the expected 20 is that value mirrored. At y
    // 50 it lands exactly on 0. The x coordinate stays the mouse's x in every case.
    const Case cases[] = {
        {{100, 200}, 30, {100, 150}},
        {{40, 30}, 30, {40, 20}},  // above the window: the top is mirrored into it
        {{0, 50}, 30, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFormQHelpers::placement(c.mouse, c.height), c.expected);

    Fixture f;
    f.select(0, 6);
    TFormQHelpers* helpers = TFormQHelpers::existingInstance();
    ASSERT_NE(helpers, nullptr);
    // Parented to the edit's window, so pos() is in that window's coordinates.
    EXPECT_EQ(helpers->parentWidget(), &f.window);
    // Ties the real position to the same placement rule, using the last mouse position the edit
    // recorded.
    EXPECT_EQ(helpers->pos(), TFormQHelpers::placement(f.edit->lastMousePosition(), helpers->height()));
    // One shared instance for every edit.
    EXPECT_EQ(TFormQHelpers::instance(), helpers);
}

TEST(RichTextToolbar, SizesListAndCaptions)
{
    app();
    // A local instance, so its captions and lists start from defaults regardless of the shared
    // one.
    TFormQHelpers helpers;
    QStringList sizes;
    for (int i = 0; i < helpers.fontSizeBox()->count(); ++i)
        sizes << helpers.fontSizeBox()->itemText(i);
    EXPECT_EQ(sizes.join(QLatin1Char(',')), QStringLiteral("8,9,10,11,12,14,16,18,20,22,24,26,28,36,48,72"));
    EXPECT_EQ(helpers.boldAction()->text(), QStringLiteral("&Negrita"));
    EXPECT_EQ(helpers.navigatorBar()->objectName(), QStringLiteral("DBNavigator"));
    // The bold caption changes right away, without rebuilding the toolbar. Strings the localizer
    // does not match come back unchanged.
    helpers.setLocalizer([](const QString& s) { return s == QStringLiteral("&Negrita") ? QStringLiteral("&Bold") : s; });
    EXPECT_EQ(helpers.boldAction()->text(), QStringLiteral("&Bold"));
}

} // namespace
