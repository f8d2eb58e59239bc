// The product editor and the two product tools offscreen, over a temporary company:
// keys typed into the real controls, message boxes answered by the list's hook.

#include "data/recordset/field.h"
#include "forms/product_description_settings.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"
#include "forms/ui/master/master_lists_windows.h"
#include "forms/ui/products/form_actualizar_iva.h"
#include "forms/ui/products/form_actualizar_precios.h"
#include "forms/ui/products/form_productos.h"
#include "forms/ui/products/product_description_panel.h"
#include "forms/ui/products/product_tool_support.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/rich_text_edit.h"
#include "forms/ui/rich_text_toolbar.h"
#include "forms/ui/server_mode_grid_view.h"
#include "richtext/rtf_reader.h"
#include "tests/forms/lists/list_company.h"
#include "tests/support/result_assert.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::forms;
using velmora::test::ListCompany;

namespace {

// One QApplication for the whole test program, created on the first call and kept to the end; argc
// and argv are static because QApplication keeps referring to them while it lives.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "forms_products_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Each test builds a fresh temporary company as a member, and every message box goes to a hook
// that records its text and replies with answer, so nothing waits for a user.
class ProductWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before any window or widget is made.
        app();
        ASSERT_TRUE(company.ok);
        // The windows' shared translator follows this company, not an earlier test's.
        setUiTranslator([this](const QString& text) { return company.dm.qLocalize(text); });
        // The kind and the buttons offered are ignored; only the text is recorded, in order, and
        // every box gets the same answer.
        setMessageHook([this](MessageKind, const QString& text, QMessageBox::StandardButtons) {
            messages << text;
            return answer;
        });
    }
    // The hooks and the editor runner capture this test's members, so they are cleared before the
    // fixture is destroyed.
    void TearDown() override
    {
        setMessageHook({});
        setUiTranslator({});
        TQDBFormList::setEditorRunner({});
    }
    // Reads one column of a product from the database, product 001 unless another id is given, to
    // see what the windows actually stored.
    QVariant stored(const QString& column, const QString& id = QStringLiteral("001"))
    {
        auto v = company.db().scalar(QStringLiteral("SELECT ") + column
                                         + QStringLiteral(" FROM PRODUCTOS WHERE ID_PRODUCTOS = :ID"),
                                     {{QStringLiteral("ID"), id}});
        EXPECT_TRUE(v.ok());
        return v.ok() ? *v : QVariant();
    }
    // Selecting all first makes the typed keys replace the text, through the same key events and
    // signals as a user's typing.
    static void retype(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Shown and active, so that focus moves as a user's clicks move it.
    static void show(QWidget& window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Moving from the end back one word while keeping the anchor selects the last word typed.
    static void selectLastWord(QTextEdit& edit)
    {
        QTextCursor c(edit.document());
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        edit.setTextCursor(c);
    }
    // Reads the editor's record in memory, before anything is posted, to see what typing has
    // already moved.
    static double field(TQDBForm& editor, const QString& name)
    {
        return editor.DataSourceMaster->dataSet()->findField(name)->value().toDouble();
    }
    // Turns on formatted descriptions, reopens the configuration so the data module sees the
    // change, and writes a cfg.ini whose RTF section asks for DejaVu Sans at 10 points in colour
    // 255, which is red.
    void useRichText()
    {
        company.exec(QStringLiteral("UPDATE configuracion SET UsarRTF = true, RTFPlano = false"));
        ASSERT_OK(company.dm.QueryConfiguracion().open(company.db()));
        QFile ini(company.dm.dataFile(QStringLiteral("cfg.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\nConnectionString=Data Source=DB.mdb\n[RTF]\nFontName=DejaVu Sans\nFontSize=10\n"
                  "FontColor=255\n");
    }

    ListCompany company;
    QStringList messages;
    // The reply every message box gets; tests change it before the step that asks.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

} // namespace

TEST_F(ProductWindows, PricesFollowEachOtherAsTheyAreTypedAndTheListShowsThem)
{
    // Price 10, VAT 21 %, discount 10 % and a stale retail price of 99, where 10 × 0.9 × 1.21
    // would give 10.89.
    company.exec(QStringLiteral("INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Precio, IVA, Descuento, TOTAL) "
                                "VALUES ('001', 'Tornillo', 10, 21, 10, 99)"));
    TQDBFormListProductos list(company.dm);
    list.show();
    QApplication::processEvents();
    // Modificar runs its editor through this callback instead of showing it modally, and the
    // callback's return value stands for the dialog's result.
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        // The list's editor must be the product form; the cast throws otherwise.
        auto& form = dynamic_cast<TFormProductos&>(editor);
        show(editor);
        // The stale retail price stays until a price is typed.
        EXPECT_EQ(field(editor, QStringLiteral("TOTAL")), 99);
        retype(form.EditPrecio, QStringLiteral("20"));
        // 20 × 0.9 × 1.21 = 21.78, already in the record while the price box still has the focus.
        EXPECT_EQ(field(editor, QStringLiteral("TOTAL")), 21.78);  // before leaving the box
        // The box shows the value with a decimal comma and the euro sign.
        EXPECT_EQ(form.EditTOTAL->text(), QStringLiteral("21,78 €"));
        // 108.9 ÷ (0.9 × 1.21) = 108.9 ÷ 1.089 = 100.
        retype(form.EditTOTAL, QStringLiteral("108,9"));
        EXPECT_EQ(field(editor, QStringLiteral("Precio")), 100);
        retype(form.EditIVA, QStringLiteral("10"));  // the typed retail price was written on leaving
        // With 10 % VAT: 100 × 0.9 × 1.10 = 99.
        EXPECT_EQ(field(editor, QStringLiteral("TOTAL")), 99);
        editor.accept();  // Aceptar while the VAT box still has the focus
        return editor.result();
    });
    // Opens the editor on product 001 through the runner above.
    list.Modificar();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("Precio")).toDouble(), 100);
    // The VAT typed into the box that still had the focus is stored as well.
    EXPECT_EQ(stored(QStringLiteral("IVA")).toDouble(), 10);
    EXPECT_EQ(stored(QStringLiteral("TOTAL")).toDouble(), 99);
    // The grid shows the retail price just stored.
    EXPECT_EQ(list.cxGrid1ServerModeTableView1->currentValue(QStringLiteral("TOTAL")).toDouble(), 99);

    // Esc while the description is still being typed asks to keep the change; Yes
    // keeps it.
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        show(editor);
        DBRichEdit* description = dynamic_cast<TFormProductos&>(editor).PanelDescripcion->richEdit();
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("de acero"));
        // reject is what Esc does; with the description changed, the editor first asks whether to
        // keep the change.
        editor.reject();
        return editor.result();
    });
    answer = QMessageBox::Yes;
    list.Modificar();
    // That one question is the only message.
    EXPECT_EQ(messages, QStringList{QStringLiteral("¿Desea guardar los cambios?")});
    // The description is stored as RTF, and its plain text is the words typed.
    EXPECT_EQ(richtext::rtfToPlainText(stored(QStringLiteral("Descripcion")).toString()), QStringLiteral("de acero"));
}

TEST_F(ProductWindows, CopyingAProductKeepsItsPricesAsTheyAre)
{
    // Only what the user changes moves the other price: the copy, written field by
    // field before the editor shows, keeps both, stale retail price included.
    company.exec(QStringLiteral("INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Precio, IVA, Descuento, TOTAL) "
                                "VALUES ('001', 'Tornillo', 2.3125, 21, 10, 99)"));
    TQDBFormListProductos list(company.dm);
    list.show();
    QApplication::processEvents();
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        show(editor);
        editor.accept();
        return editor.result();
    });
    // Copiar writes the copy as product 002 and opens it in the editor, which accepts it
    // unchanged.
    list.Copiar();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("Precio"), QStringLiteral("002")).toDouble(), 2.3125);
    // 99 is kept, although 2.3125 × 0.9 × 1.21 would give about 2.52.
    EXPECT_EQ(stored(QStringLiteral("TOTAL"), QStringLiteral("002")).toDouble(), 99);
}

TEST_F(ProductWindows, BoldWordOfTheDescriptionIsStoredInTheConfiguredFont)
{
    useRichText();
    company.exec(QStringLiteral("INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre) VALUES ('001', 'Tornillo')"));
    TQDBFormListProductos list(company.dm);
    list.show();
    QApplication::processEvents();
    // The list keeps its product editor in pFormEdit, so the panel can be reached both before and
    // inside the runner.
    auto& form = dynamic_cast<TFormProductos&>(*list.pFormEdit);
    ProductDescriptionPanel* panel = form.PanelDescripcion;
    // With formatted descriptions the toolbars show, and the font and colour lists open eight
    // items at a time.
    EXPECT_TRUE(panel->toolbars()->isVisibleTo(panel));
    EXPECT_EQ(panel->toolbars()->fontNameBox()->maxVisibleItems(), 8);
    EXPECT_EQ(panel->toolbars()->colorBox()->maxVisibleItems(), 8);

    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        show(editor);
        DBRichEdit* edit = panel->richEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("tornillo largo"));
        // Copy stays off with nothing selected and comes on once a word is selected, as delete
        // does.
        EXPECT_FALSE(panel->ActionCopiar->isEnabled());
        selectLastWord(*edit);
        EXPECT_TRUE(panel->ActionCopiar->isEnabled());
        EXPECT_TRUE(panel->ActionEliminar->isEnabled());
        // Only the selected last word turns bold.
        panel->toolbars()->boldAction()->trigger();
        editor.accept();  // by keyboard: the text is still in the edit
        return editor.result();
    });
    list.Modificar();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    QTextDocument stored;
    // Parses the stored RTF back into a document so its formats can be checked.
    ASSERT_OK(richtext::readRtf(this->stored(QStringLiteral("Descripcion")).toString(), stored));
    EXPECT_EQ(stored.toPlainText(), QStringLiteral("tornillo largo"));
    // The format at the start belongs to the first word, and a cursor at the end takes the format
    // of the character before it, which is in the bold word.
    const QTextCharFormat first = QTextCursor(stored.begin()).charFormat();
    QTextCursor end(&stored);
    end.movePosition(QTextCursor::End);
    const QTextCharFormat last = end.charFormat();
    EXPECT_NE(first.fontWeight(), QFont::Bold);
    EXPECT_EQ(last.fontWeight(), QFont::Bold);
    // Both words carry the font, size and colour from cfg.ini, not the editor's defaults.
    for (const QTextCharFormat& f : {first, last}) {
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(f.fontPointSize(), 10);
        EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
    }

    // Opened again, the toolbar shows the word bold.
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        show(editor);
        selectLastWord(*panel->richEdit());
        EXPECT_TRUE(panel->toolbars()->boldAction()->isChecked());
        EXPECT_EQ(panel->toolbars()->fontSizeBox()->currentText(), QStringLiteral("10"));
        // Closing without accepting stores nothing.
        return int(QDialog::Rejected);
    });
    list.Modificar();
}

TEST_F(ProductWindows, DescriptionPanelServesAnotherDatasetAndKeepsItsFontInCfgIni)
{
    useRichText();
    // The lines of a document, as the document editor binds the panel to them.
    recordset::RecordSet lines;
    // A dataset with a single memo field and one record, appended and posted, for the panel to
    // edit.
    ASSERT_OK(lines.addFieldDef(recordset::FieldDef::make(QStringLiteral("DescripcionRTF"),
                                                          recordset::FieldKind::Memo)));
    ASSERT_OK(lines.createDataSet());
    ASSERT_OK(lines.append());
    ASSERT_OK(lines.post());
    DataSource source(nullptr, QStringLiteral("DataSourceDatos"));
    source.setDataSet(&lines);
    QWidget window;
    // A second control, to take the focus away from the edit.
    auto* other = new QLineEdit(&window);
    auto* panel = new ProductDescriptionPanel(company.dm, &window);
    // Moved below the line edit so the two do not overlap.
    panel->move(0, 30);
    // Bound to this dataset's field by name instead of a product's description.
    panel->bind(&source, QStringLiteral("DescripcionRTF"));
    show(window);
    panel->richEdit()->setFocus();
    QTest::keyClicks(panel->richEdit(), QStringLiteral("caja grande"));
    selectLastWord(*panel->richEdit());
    QComboBox* size = panel->toolbars()->fontSizeBox();
    // Setting the index does not emit textActivated, the signal a user's pick raises, so the test
    // emits it by hand.
    size->setCurrentIndex(size->findText(QStringLiteral("14")));
    Q_EMIT size->textActivated(QStringLiteral("14"));
    other->setFocus();  // leaving the edit posts it
    const QString rtf = lines.findField(QStringLiteral("DescripcionRTF"))->asString();
    // RTF gives font sizes in half points, so 14 points is written as \fs28.
    EXPECT_TRUE(rtf.contains(QStringLiteral("\\fs28"))) << rtf.toStdString();

    // The font of the selection goes back to cfg.ini when the panel goes away.
    panel->richEdit()->setFocus();
    selectLastWord(*panel->richEdit());
    // Deleting the panel writes the font of the selection to cfg.ini.
    delete panel;
    const DescriptionSettings after =
        descriptionSettings(true, false, company.dm.dataFile(QStringLiteral("cfg.ini")));
    // The size 14 picked on the toolbar, with the name and colour cfg.ini already had.
    EXPECT_EQ(after.font, (DescriptionFont{QStringLiteral("DejaVu Sans"), 14, 255}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ProductWindows, PlainDescriptionsHideTheToolbarsAndStorePlainText)
{
    // Descriptions still use the description editor, but are kept as plain text.
    company.exec(QStringLiteral("UPDATE configuracion SET UsarRTF = true, RTFPlano = true"));
    ASSERT_OK(company.dm.QueryConfiguracion().open(company.db()));
    company.exec(QStringLiteral("INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre) VALUES ('001', 'Tornillo')"));
    TQDBFormListProductos list(company.dm);
    list.show();
    QApplication::processEvents();
    auto& form = dynamic_cast<TFormProductos&>(*list.pFormEdit);
    // Without formatting the toolbars are hidden.
    EXPECT_FALSE(form.PanelDescripcion->toolbars()->isVisibleTo(form.PanelDescripcion));
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        show(editor);
        form.PanelDescripcion->richEdit()->setFocus();
        QTest::keyClicks(form.PanelDescripcion->richEdit(), QStringLiteral("sin formato"));
        editor.accept();
        return editor.result();
    });
    list.Modificar();
    // Stored as the typed text alone, with no RTF around it.
    EXPECT_EQ(stored(QStringLiteral("Descripcion")).toString(), QStringLiteral("sin formato"));
}

TEST_F(ProductWindows, VatToolButtonIsTranslatedApartFromTheBrowsersRefresh)
{
    // The tool's button caption in each language.
    for (const auto& [language, caption] : {std::pair{"Español", "Actualizar"}, std::pair{"English", "Update"}}) {
        ASSERT_OK(company.dm.SetLocalize(QString::fromUtf8(language)));
        TFormActualizarIVA tool(company.dm);
        EXPECT_EQ(tool.ButtonActualizar->text().toStdString(), caption) << language;
    }
    // The general entry for Actualizar reads Refresh in English, so the tool's button must take
    // its translation from elsewhere.
    EXPECT_EQ(company.dm.qLocalize(QStringLiteral("Actualizar")), QStringLiteral("Refresh"));
    // Back to Español.
    ASSERT_OK(company.dm.SetLocalize(QStringLiteral("Español")));
}

TEST_F(ProductWindows, VatToolRefusesANonNumberAndChangesNothingWithoutYes)
{
    company.exec(QStringLiteral("INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Precio, IVA, TOTAL) "
                                "VALUES ('001', 'Tornillo', 100, 21, 121)"));
    TFormActualizarIVA tool(company.dm);
    EXPECT_EQ(tool.windowTitle(), QStringLiteral("Actualizar IVA de productos"));
    // The configured rates, and the new ones proposed.
    EXPECT_EQ(tool.EditIVA[0]->text(), QStringLiteral("21"));
    EXPECT_EQ(tool.EditIVA[2]->text(), QStringLiteral("4"));
    EXPECT_EQ(tool.EditNuevoIVA[0]->text(), QStringLiteral("21"));
    EXPECT_EQ(tool.EditNuevoIVA[1]->text(), QStringLiteral("10"));
    tool.show();

    // Text that is not a number: the error names that text, and the tool stays open.
    tool.EditNuevoIVA[0]->setText(QStringLiteral("diez"));
    tool.ButtonActualizar->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("diez no es un número válido.")});
    EXPECT_TRUE(tool.isVisible());

    tool.EditNuevoIVA[0]->setText(QStringLiteral("10,5"));
    // No and Cancel are treated alike: each click asks for confirmation once, and the products and
    // the open tool stay as they were.
    for (auto no : {QMessageBox::No, QMessageBox::Cancel}) {
        messages.clear();
        answer = no;
        tool.ButtonActualizar->click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Esta herramienta asigna un nuevo tipo de IVA")));
        EXPECT_EQ(stored(QStringLiteral("IVA")).toDouble(), 21);
        EXPECT_TRUE(tool.isVisible());
    }

    // Only Yes applies the change: 100 × 1.105 = 110.5, the configuration takes the new general
    // rate, and the tool closes as accepted.
    answer = QMessageBox::Yes;
    tool.ButtonActualizar->click();
    EXPECT_EQ(tool.result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("IVA")).toDouble(), 10.5);
    EXPECT_EQ(stored(QStringLiteral("TOTAL")).toDouble(), 110.5);
    EXPECT_EQ(company.dm.QueryConfiguracion().number(QStringLiteral("IVAGeneral")), 10.5);
}

TEST_F(ProductWindows, PriceToolTakesADecimalCommaAndRefreshesTheOpenList)
{
    company.exec(QStringLiteral("INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Precio, IVA, TOTAL) "
                                "VALUES ('001', 'Tornillo', 100, 21, 121)"));
    TQDBFormListProductos list(company.dm);
    list.show();
    QApplication::processEvents();

    TFormActualizarPrecios tool(company.dm);
    show(tool);
    tool.EditMargen->setFocus();
    // Typed with a decimal comma, as a user would type it.
    QTest::keyClicks(tool.EditMargen, QStringLiteral("2,5"));
    // Leaving the box formats its text as a percentage.
    tool.ButtonActualizar->setFocus();
    EXPECT_EQ(tool.EditMargen->text(), QStringLiteral("2,5 %"));
    answer = QMessageBox::Yes;
    tool.ButtonActualizar->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Esta herramienta aumenta o disminuye el precio")));
    EXPECT_EQ(tool.result(), QDialog::Accepted);
    EXPECT_EQ(stored(QStringLiteral("Precio")).toDouble(), 102.5);
    // 102.5 × 1.21 = 124.025, which rounds up to 124.03.
    EXPECT_EQ(stored(QStringLiteral("TOTAL")).toDouble(), 124.03);
    // The open list is refreshed and shows the new retail price.
    EXPECT_EQ(list.cxGrid1ServerModeTableView1->currentValue(QStringLiteral("TOTAL")).toDouble(), 124.03);
}
