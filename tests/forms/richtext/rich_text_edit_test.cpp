// The rich edit bound to a field: RTF values shown formatted, plain values shown as
// they are, edits posted to the field as RTF (or plain text in plain mode), the
// drop-down variant covering its box, and the navigator bar over a data source.

#include "forms/data_source.h"
#include "forms/ui/rich_text_edit.h"
#include "forms/ui/rich_text_toolbar.h"
#include "richtext/rtf_reader.h"

#include "data/recordset/field.h"
#include "data/recordset/record_set.h"

#include <QAction>
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velmora;
using forms::DataSource;
using forms::DBRichEdit;
using forms::DBRichEditPopup;
using forms::TFormQHelpers;
using recordset::DataSetState;
using recordset::FieldDef;
using recordset::FieldKind;
using recordset::RecordSet;

namespace {

// Creates the process-wide QApplication on the first call and returns the same one after that.
// argc and argv are static because QApplication keeps referring to them for as long as it lives.
// Every fixture calls this before it builds any widget.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "forms_richtext_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Lines of a document: key and the rich description.
struct Lines {
    // Declared before source, so it is built first and destroyed after the data source that points
    // at it.
    RecordSet set;
    DataSource source{nullptr, QStringLiteral("DataSourceDatos")};

    // Creates both fields, then appends one record per description, numbering Posicion from 1. A
    // null QString leaves the description field null rather than empty; the first test uses this
    // for its third record. The set ends on the first record, so controls bound later start there.
    explicit Lines(const QStringList& descriptions)
    {
        app();
        // The trailing true marks Posicion as required; the navigator test relies on this to make
        // a post fail.
        EXPECT_TRUE(set.addFieldDef(FieldDef::make(QStringLiteral("Posicion"), FieldKind::Integer, 0, true)).ok());
        EXPECT_TRUE(set.addFieldDef(FieldDef::make(QStringLiteral("DescripcionRTF"), FieldKind::Memo)).ok());
        EXPECT_TRUE(set.createDataSet().ok());
        int position = 0;
        for (const QString& d : descriptions) {
            EXPECT_TRUE(set.append().ok());
            EXPECT_TRUE(set.findField(QStringLiteral("Posicion"))->setAsInteger(++position).ok());
            if (!d.isNull()) {
                EXPECT_TRUE(set.findField(QStringLiteral("DescripcionRTF"))->setAsString(d).ok());
            }
            EXPECT_TRUE(set.post().ok());
        }
        EXPECT_TRUE(set.first().ok());
        // The set is attached only after every row is posted and the cursor is back on record one,
        // so a control bound afterwards reads that record.
        source.setDataSet(&set);
    }
    // Returns the stored text as it is, RTF markup included; tests pass it through rtfToPlainText
    // when only the words matter.
    QString description() const { return set.findField(QStringLiteral("DescripcionRTF"))->asString(); }
};

TEST(DBRichEdit, ShowsTheFieldAndFollowsTheRecord)
{
    // Three records cover the three load cases: RTF with a bold group and a hex-escaped accent,
    // plain text whose braces must not be read as RTF groups, and a null field.
    Lines lines({QStringLiteral("{\\rtf1 {\\b Caf\\'e9} molido\\par}"), QStringLiteral("texto plano {sin} formato"),
                 QString()});
    DBRichEdit edit;
    edit.setDataSource(&lines.source);
    edit.setDataField(QStringLiteral("DescripcionRTF"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("Café molido"));
    // Probes the first fragment of the first block, which is the bold group, so the test checks
    // that formatting survived the load and not just the text.
    EXPECT_EQ(edit.document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(edit.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    // Only the record set moves here; the edit is expected to refresh through the data source.
    ASSERT_TRUE(lines.set.next().ok());
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("texto plano {sin} formato"));
    ASSERT_TRUE(lines.set.next().ok());
    EXPECT_TRUE(edit.toPlainText().isEmpty());
    // Loading a record is not an edit. isModified staying false is what the next test relies on to
    // keep postToField from writing back.
    EXPECT_FALSE(edit.document()->isModified());
}

TEST(DBRichEdit, PostsEditsAsRtfAndOnlyWhenEdited)
{
    Lines lines({QStringLiteral("texto plano")});
    DBRichEdit edit;
    edit.setDataSource(&lines.source);
    edit.setDataField(QStringLiteral("DescripcionRTF"));

    // Not edited: the field keeps its plain value and the record is not touched.
    ASSERT_TRUE(edit.postToField().ok());
    EXPECT_EQ(lines.description(), QStringLiteral("texto plano"));
    EXPECT_EQ(lines.set.state(), DataSetState::Browse);

    // Inserting through a cursor on the document marks it modified the same way typing does, so
    // the next postToField writes.
    QTextCursor c(edit.document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The accent and the euro sign check the RTF round trip for characters outside ASCII.
    c.insertText(QStringLiteral(" más €"), bold);
    ASSERT_TRUE(edit.postToField().ok());
    // The record is left in Edit state, not posted; the record set still holds the change open.
    EXPECT_EQ(lines.set.state(), DataSetState::Edit);
    const QString stored = lines.description();
    ASSERT_TRUE(richtext::looksLikeRtf(stored)) << stored.toStdString();
    EXPECT_EQ(richtext::rtfToPlainText(stored), QStringLiteral("texto plano más €"));
    // Writing the field did not reload the edit under the user's cursor.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("texto plano más €"));

    // Emptied: the field becomes null, not an RTF header without text.
    edit.selectAll();
    edit.textCursor().removeSelectedText();
    ASSERT_TRUE(edit.postToField().ok());
    EXPECT_TRUE(lines.set.findField(QStringLiteral("DescripcionRTF"))->isNull());
}

TEST(DBRichEdit, PlainModeStoresPlainText)
{
    Lines lines({QStringLiteral("{\\rtf1 {\\b uno}\\par dos\\par}")});
    DBRichEdit edit;
    // Plain mode is set before binding, so the first load already drops the RTF formatting. The
    // expectation shows the first \par turned into a line break.
    edit.setPlainMode(true);
    edit.setDataSource(&lines.source);
    edit.setDataField(QStringLiteral("DescripcionRTF"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("uno\ndos"));
    EXPECT_NE(edit.document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    edit.insertPlainText(QStringLiteral("cero "));
    ASSERT_TRUE(edit.postToField().ok());
    // Stored as plain text with its newline, with no RTF wrapper.
    EXPECT_EQ(lines.description(), QStringLiteral("cero uno\ndos"));
}

TEST(DBRichEdit, LeavingTheEditHidesTheToolbarAndPosts)
{
    Lines lines({QStringLiteral("uno")});
    app();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new DBRichEdit(&window);
    auto* other = new DBRichEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->setDataSource(&lines.source);
    edit->setDataField(QStringLiteral("DescripcionRTF"));
    window.show();
    // The window must be shown and active for focus changes to be delivered. processEvents lets
    // the focus-in reach the edit before any text goes in.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QApplication::processEvents();
    edit->insertPlainText(QStringLiteral("dos "));
    // A non-empty selection in the focused edit is what makes the shared toolbar visible.
    edit->selectAll();
    TFormQHelpers* helpers = TFormQHelpers::instance();
    EXPECT_TRUE(helpers->isVisible());

    // Moving focus to the second edit is the leave under test: the toolbar hides and the first
    // edit posts its change, so the field holds "dos uno" without an explicit postToField.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(helpers->isVisible());
    EXPECT_EQ(richtext::rtfToPlainText(lines.description()), QStringLiteral("dos uno"));
}

TEST(DBRichEditPopup, DropDownCoversTheBoxAndPostsOnClose)
{
    Lines lines({QStringLiteral("{\\rtf1 descripci\\'f3n}")});
    QWidget window;
    window.move(100, 100);
    auto* layout = new QVBoxLayout(&window);
    auto* popup = new DBRichEditPopup(&window);
    layout->addWidget(popup);
    popup->setDataSource(&lines.source);
    popup->setDataField(QStringLiteral("DescripcionRTF"));
    window.show();
    QApplication::processEvents();

    // Global y of the box top, taken before the drop-down opens, as the reference for where the
    // drop-down should appear.
    const int boxTop = popup->mapToGlobal(QPoint(0, 0)).y();
    popup->showPopup();
    ASSERT_TRUE(popup->isPopupVisible());
    // The drop-down width is the fixed kDropDownWidth, not the width of the box.
    EXPECT_EQ(popup->popupWindow()->width(), DBRichEditPopup::kDropDownWidth);
    // Over the box, not below it (the platform may add a window frame of its own).
    EXPECT_NEAR(popup->popupWindow()->pos().y(), boxTop, 2);
    // Together with the previous check, this keeps the drop-down's top within 2 pixels of the box
    // top and above the box's bottom edge.
    EXPECT_LT(popup->popupWindow()->pos().y(), boxTop + popup->height());
    EXPECT_EQ(popup->richEdit()->toPlainText(), QStringLiteral("descripción"));

    popup->richEdit()->insertPlainText(QStringLiteral("nueva "));
    // Closing the drop-down is what posts the text typed into its rich edit.
    popup->hidePopup();
    EXPECT_EQ(richtext::rtfToPlainText(lines.description()), QStringLiteral("nueva descripción"));
}

TEST(DBNavigator, InsertAppendsAtTheEndAndCommandsFollowTheState)
{
    Lines lines({QStringLiteral("a"), QStringLiteral("b")});
    // A local helpers object, separate from the shared instance, so the navigator state here does
    // not depend on other tests.
    TFormQHelpers helpers;
    helpers.setNavigatorDataSource(&lines.source);
    // In Browse state the bar offers insert but not post, because nothing is pending.
    EXPECT_TRUE(helpers.insertAction()->isEnabled());
    EXPECT_FALSE(helpers.postAction()->isEnabled());

    helpers.insertAction()->trigger();
    EXPECT_EQ(lines.set.state(), DataSetState::Insert);
    EXPECT_TRUE(helpers.postAction()->isEnabled());
    ASSERT_TRUE(lines.set.findField(QStringLiteral("Posicion"))->setAsInteger(3).ok());
    ASSERT_TRUE(lines.set.findField(QStringLiteral("DescripcionRTF"))->setAsString(QStringLiteral("c")).ok());
    helpers.postAction()->trigger();
    // The current row was the first one; last() finding "c" shows the insert went to the end.
    ASSERT_TRUE(lines.set.last().ok());
    EXPECT_EQ(lines.description(), QStringLiteral("c"));  // appended after "b", not before the current row
    EXPECT_EQ(lines.set.recordCount(), 3);

    helpers.editAction()->trigger();
    EXPECT_EQ(lines.set.state(), DataSetState::Edit);
    helpers.cancelAction()->trigger();
    EXPECT_EQ(lines.set.state(), DataSetState::Browse);
    // Delete acts on the current row, which is the appended one after last(), so the count drops
    // back to 2.
    helpers.deleteAction()->trigger();
    EXPECT_EQ(lines.set.recordCount(), 2);

    // A failed command reaches whoever listens, and the row stays in insertion.
    QString error;
    // The handler keeps the message of the last navigatorError; an empty string afterwards would
    // mean no failure was reported.
    QObject::connect(&helpers, &TFormQHelpers::navigatorError, [&](const Error& e) { error = e.message(); });
    helpers.insertAction()->trigger();
    helpers.postAction()->trigger();  // "Posicion" is required
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(lines.set.state(), DataSetState::Insert);
    helpers.cancelAction()->trigger();

    // After the set is closed and the same source is bound again, insert is disabled, because a
    // closed set takes no rows.
    lines.set.close();
    helpers.setNavigatorDataSource(&lines.source);
    EXPECT_FALSE(helpers.insertAction()->isEnabled());
}

} // namespace
