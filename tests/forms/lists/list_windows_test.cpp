// The list and editor windows offscreen: the commands with their editors answered by
// a hook and message boxes answered by another, over a temporary company.

#include "forms/ui/master/master_editors.h"
#include "forms/ui/master/master_lists_windows.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/server_mode_grid_view.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/db_link_controls.h"
#include "data/services/send_email.h"
#include "forms/ui/generic_query_form.h"
#include "forms/ui/db_text_controls.h"
#include "forms/ui/lookup_combo_box.h"
#include "forms/ui/register_forms.h"
#include "data/services/class_registry.h"
#include "forms/server_mode_source.h"
#include "data/recordset/field.h"
#include "reports/report_service.h"
#include "reports/ui/form_preview.h"
#include "reports/ui/register_report_windows.h"
#include "list_company.h"
#include "tests/support/on_modal.h"
#include "tests/support/fake_program.h"
#include "tests/support/result_assert.h"
#include "data/services/class_registry.h"
#include "forms/grid_layout_store.h"
#include "forms/ui/grid_cell_painter.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/register_forms.h"
#include "forms/ui/xml_memo_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace velmora;
using namespace velmora::forms;
using velmora::test::ListCompany;
using velmora::test::onModal;

namespace {

// Creates the one QApplication on the first call and keeps it for the whole process. argc and argv
// are static because QApplication keeps referring to them after construction.
QApplication& app()
{
    static int argc = 1;
    static char name[] = "list_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Each test gets a fresh SQLite company without demo data. SetUp routes every message to the hook,
// which records the text and answers with `answer`, so a test picks the button before acting.
// TearDown clears that hook, the editor runner and the list services so that no test's hooks reach
// the next one.
class ListWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application must exist before any window is built.
        app();
        // Stops the test when the company could not be built.
        ASSERT_TRUE(company.ok);
        setMessageHook([this](MessageKind, const QString& text, QMessageBox::StandardButtons) {
            messages << text;
            return answer;
        });
    }
    void TearDown() override
    {
        setMessageHook({});
        TQDBFormList::setEditorRunner({});
        setListWindowServices({});
    }

    // As the program opens it: the class registered under its name, made and shown.
    std::unique_ptr<TQDBFormList> openRegistered(const QString& className)
    {
        // Registers the form classes, looks one up by name and builds it with no parent. A class
        // that is not a TQDBFormList becomes null through qobject_cast and fails the check. The
        // window is sized, shown, activated and its events handled, so layout and data are ready.
        registerFormWindows(company.dm);
        ClassFactory make = FindAnyClass(className);
        EXPECT_TRUE(bool(make)) << className.toStdString();
        std::unique_ptr<TQDBFormList> list(make ? qobject_cast<TQDBFormList*>(make(nullptr)) : nullptr);
        EXPECT_NE(list, nullptr) << className.toStdString();
        if (list) {
            list->resize(1000, 400);
            list->show();
            QApplication::setActiveWindow(list.get());
            QApplication::processEvents();
        }
        return list;
    }

    // Builds the list directly from the data module, without going through the class registry.
    template <class List>
    std::unique_ptr<List> open()
    {
        auto list = std::make_unique<List>(company.dm);
        list->show();
        QApplication::processEvents();
        return list;
    }

    std::unique_ptr<TQDBFormList> openRegistered(const char* className)
    {
        return openRegistered(QString::fromLatin1(className));
    }

    // Returns the record set behind the editor's master data source; value and set read and write
    // one of its fields by name.
    static recordset::RecordSet* master(TQDBForm& editor) { return editor.DataSourceMaster->dataSet(); }
    static QString value(TQDBForm& editor, const QString& field)
    {
        return master(editor)->findField(field)->asString();
    }
    static void set(TQDBForm& editor, const QString& field, const QVariant& v)
    {
        ASSERT_OK(master(editor)->findField(field)->setValue(v));
    }

    ListCompany company;
    QStringList messages;
    // The button the message hook returns; Ok unless a test sets another.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

TEST_F(ListWindows, CrearOnEmptyCustomersGivesFirstKeyAndFocusesIt)
{
    ASSERT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES"_s), 0);
    company.exec(u"UPDATE configuracion SET Pais = 'España'"_s);
    // The configuration query is reopened so that the list sees the new Pais value.
    ASSERT_OK(company.dm.QueryConfiguracion().open(company.db()));
    auto list = open<TQDBFormListClientes>();
    QString seenKey, seenCountry, caption;
    int seenMode = -1;
    // The runner replaces the editor's modal run. It receives the prepared editor, records what
    // Crear put into it, fills in Nombre and reports Accepted as if OK had been pressed.
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        editor.show();
        seenKey = value(editor, u"ID_CLIENTES"_s);
        seenCountry = value(editor, u"Pais"_s);
        seenMode = editor.modeCode();
        caption = editor.windowTitle();
        set(editor, u"Nombre"_s, u"Primero"_s);
        editor.hide();
        return int(QDialog::Accepted);
    });
    list->DataSetInsert1->trigger();
    // On an empty table the first key is 001, the country comes from configuration, and the editor
    // is in mode 1 with a caption that names the command.
    EXPECT_EQ(seenKey.toStdString(), "001");
    EXPECT_EQ(seenCountry.toStdString(), "España");
    EXPECT_EQ(seenMode, 1);
    EXPECT_EQ(caption.toStdString(), "Clientes » Crear");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_CLIENTES = '001' AND Nombre = 'Primero'"_s), 1);
    // After saving, the grid's current row is the new record.
    EXPECT_EQ(list->cxGrid1ServerModeTableView1->currentValue(u"ID_CLIENTES"_s).toString().toStdString(),
              "001");
}

TEST_F(ListWindows, KeyTakenWhileTheEditorIsOpenIsRenumbered)
{
    // With 007 already stored, Crear proposes 008.
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('007', 'Siete')"_s);
    auto list = open<TQDBFormListClientes>();
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        EXPECT_EQ(value(editor, u"ID_CLIENTES"_s).toStdString(), "008");
        set(editor, u"Nombre"_s, u"Mío"_s);
        // Another connection takes 008 while the editor is open, so saving must move the record on
        // to the next free key, 009.
        company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('008', 'Otra ventana')"_s);
        return int(QDialog::Accepted);
    });
    list->Crear();
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_CLIENTES = '009' AND Nombre = :N"_s,
                            {{u"N"_s, u"Mío"_s}}),
              1);
    // Never silently: the user is told the code the record was stored under.
    EXPECT_EQ(messages.join(u"|"_s).toStdString(), "El código 008 ya existía; se ha guardado como 009.");
    // The other window's record keeps 008 unchanged.
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_CLIENTES = '008' AND Nombre = 'Otra ventana'"_s), 1);
    EXPECT_EQ(list->cxGrid1ServerModeTableView1->currentValue(u"ID_CLIENTES"_s).toString().toStdString(),
              "009");
}

TEST_F(ListWindows, RecordDeletedByAnotherWindowIsReportedAndNothingChanges)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Uno')"_s);
    auto list = open<TQDBFormListClientes>();
    // The list has a row, so Modificar is enabled before the row disappears underneath it.
    ASSERT_TRUE(list->DataSetEdit1->isEnabled());
    company.exec(u"DELETE FROM CLIENTES"_s);
    bool editorShown = false;
    TQDBFormList::setEditorRunner([&](TQDBForm&) {
        editorShown = true;
        return int(QDialog::Accepted);
    });
    list->Modificar();
    // The editor never opens, only the deletion is reported, and both the list and its editor are
    // back in mode 0.
    EXPECT_FALSE(editorShown);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toStdString(), "El registro ha sido eliminado.");
    EXPECT_EQ(list->modeCode(), 0);
    EXPECT_EQ(list->pFormEdit->modeCode(), 0);
}

TEST_F(ListWindows, DeleteConfirmationShowsEveryControlDisabledAndCancelRestoresThem)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Uno')"_s);
    auto list = open<TQDBFormListClientes>();
    TQDBForm& editor = *list->pFormEdit;
    QWidget* nif = editor.findChild<QWidget*>(u"DBEditNIF"_s);
    QWidget* nombre = editor.findChild<QWidget*>(u"DBEditNombre"_s);
    QWidget* conRE = editor.findChild<QWidget*>(u"DBCheckBoxConRE"_s);
    ASSERT_TRUE(nif && nombre && conRE);
    nombre->setEnabled(false);  // disabled before: must stay so afterwards

    // Rejected runs first, because an accepted delete leaves no record for a second round.
    for (QDialog::DialogCode result : {QDialog::Rejected, QDialog::Accepted}) {
        // During the confirmation (mode 3) every data control is disabled, while OK and Cancel
        // stay enabled.
        TQDBFormList::setEditorRunner([&](TQDBForm& e) {
            EXPECT_FALSE(nif->isEnabled());
            EXPECT_FALSE(nombre->isEnabled());
            EXPECT_FALSE(conRE->isEnabled());
            EXPECT_TRUE(e.ButtonAceptar->isEnabled());
            EXPECT_TRUE(e.ButtonCancelar->isEnabled());
            EXPECT_EQ(e.modeCode(), 3);
            return int(result);
        });
        list->Eliminar();
        // Afterwards each control returns to its earlier state: NIF and ConRE are enabled again,
        // and Nombre stays disabled.
        EXPECT_TRUE(nif->isEnabled());
        EXPECT_FALSE(nombre->isEnabled());
        EXPECT_TRUE(conRE->isEnabled());
        EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES"_s), result == QDialog::Accepted ? 0 : 1)
            << messages.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ListWindows, ClosingAnEditorAsksOnlyAboutWhatTheUserTyped)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Descuento) VALUES ('001', 'Uno', 0)"_s);
    auto list = open<TQDBFormListClientes>();
    // Finds the number edit bound to Descuento through its field binding, not through its object
    // name.
    auto discountEdit = [](TQDBForm& editor) -> DBNumberEdit* {
        for (DBNumberEdit* e : editor.findChildren<DBNumberEdit*>())
            if (bindingOf(e)->fieldName() == u"Descuento"_s)
                return e;
        return nullptr;
    };
    // Esc while the discount is still being typed: the question comes, and Yes keeps it.
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        editor.show();
        QApplication::setActiveWindow(&editor);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        DBNumberEdit* discount = discountEdit(editor);
        EXPECT_NE(discount, nullptr);
        if (discount) {
            discount->setFocus();
            discount->selectAll();
            // "12,5", typed with a decimal comma, is stored as 12.5, as the count below checks.
            QTest::keyClicks(discount, u"12,5"_s);
        }
        // Rejecting with typed changes asks whether to save. `answer` is Yes, so the change is
        // written.
        editor.reject();
        return editor.result();
    });
    answer = QMessageBox::Yes;
    list->Modificar();
    // Exactly one question is asked.
    EXPECT_EQ(messages, QStringList{u"¿Desea guardar los cambios?"_s});
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE Descuento = 12.5"_s), 1);

    // A new record closed untouched: the list's own key is no change of the user's.
    messages.clear();
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        editor.show();
        QApplication::processEvents();
        editor.reject();
        return editor.result();
    });
    // Crear fills in the key itself. Rejecting the untouched editor must neither ask nor insert,
    // so the table still holds one row.
    list->Crear();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES"_s), 1);
}

TEST_F(ListWindows, SearchTextsFollowTheLanguageAndKeepTheirColons)
{
    // Switches the data module to English before the list is built, so that its texts come out
    // translated.
    ASSERT_OK(company.dm.SetLocalize(u"English"_s));
    auto list = open<TQDBFormListClientes>();
    EXPECT_EQ(list->cxTextEditSearch->placeholderText().toStdString(), "Search...");
    // The header shows its translated caption whole.
    EXPECT_EQ(list->LabelInfo->text().toStdString(), "Customers");
    EXPECT_GE(list->LabelInfo->width(), list->LabelInfo->sizeHint().width());
    // The search dialog gets its texts through the data module's own translation function.
    TFormGenericQuery search(list.get(), [this](const QString& t) { return company.dm.qLocalize(t); });
    QStringList labels;
    for (QLabel* label : search.findChildren<QLabel*>())
        labels << label->text();
    // The translated labels keep their trailing colon.
    EXPECT_TRUE(labels.contains(u"Search in:"_s)) << labels.join(u"|"_s).toStdString();
    EXPECT_TRUE(labels.contains(u"Enter the search terms:"_s)) << labels.join(u"|"_s).toStdString();
    // Switches the texts back to Spanish.
    ASSERT_OK(company.dm.SetLocalize(u"Español"_s));
}

TEST_F(ListWindows, MailLinkSendsThroughTheProgramsMailWithTheConfiguredCopies)
{
    // Copies, hidden copies and the subject come from configuration, which is reopened so the list
    // reads them.
    company.exec(u"UPDATE configuracion SET SMTPEmailCC = 'copia@example.com', SMTPEmailBCC = 'oculta@example.com', "_s
                 u"EmailAsunto = 'Hola'"_s);
    ASSERT_OK(company.dm.QueryConfiguracion().open(company.db()));
    auto list = open<TQDBFormListClientes>();
    QList<MailMessage> sent;
    // Captures each message instead of sending it.
    setMailSender([&](const MailMessage& m) {
        sent << m;
        return Status::success();
    });
    const Status s = activateLink(u"ana@example.com"_s, true);
    // Both hooks are cleared before the checks, so a failing ASSERT cannot leave them set for
    // later tests.
    setMailSender({});
    setMailService({});
    ASSERT_OK(s);
    // Exactly one message is sent, to the clicked address, with the configured copies and subject.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].to.toStdString(), "ana@example.com");
    EXPECT_EQ(sent[0].cc.toStdString(), "copia@example.com");
    EXPECT_EQ(sent[0].bcc.toStdString(), "oculta@example.com");
    EXPECT_EQ(sent[0].subject.toStdString(), "Hola");
}

TEST_F(ListWindows, DisabledRibbonActionLeavesOnlyBrowsingCommands)
{
    company.exec(u"INSERT INTO PAISES (ID_PAISES, Nombre) VALUES ('XX', 'Prueba')"_s);
    QAction ribbon(u"Paises"_s);
    ribbon.setObjectName(u"ActionListPaises"_s);
    ribbon.setEnabled(false);
    ListWindowServices services;
    // The list asks the services for its main-window action by object name; only ActionListPaises
    // is known here.
    services.mainAction = [&](const QString& name) { return name == ribbon.objectName() ? &ribbon : nullptr; };
    setListWindowServices(services);

    auto list = open<TQDBFormListPaises>();
    ASSERT_GT(list->cxGrid1ServerModeDataSource->rowCount(), 0);
    // A disabled ribbon action turns off every command that changes data.
    for (QAction* a : {list->DataSetInsert1, list->DataSetEdit1, list->DataSetDelete1, list->DataSetCopy})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Refrescar must not enable them again; searching stays available and Copy is hidden.
    list->Refrescar();
    EXPECT_FALSE(list->DataSetEdit1->isEnabled());
    EXPECT_TRUE(list->ActionBuscar->isEnabled());
    EXPECT_FALSE(list->DataSetCopy->isVisible());

    // With the action enabled the same list offers them.
    ribbon.setEnabled(true);
    // A second list, opened while the action is enabled, offers the editing commands.
    auto allowed = open<TQDBFormListPaises>();
    EXPECT_TRUE(allowed->DataSetInsert1->isEnabled());
    EXPECT_TRUE(allowed->DataSetEdit1->isEnabled());
}

TEST_F(ListWindows, ProvincesWithTheSameCodeInTwoCountriesAreEditedApart)
{
    company.exec(u"INSERT INTO PAISES (ID_PAISES, Nombre) VALUES ('XX', 'Prueba')"_s);
    company.exec(u"INSERT INTO PROVINCIAS (ID_PROVINCIAS, ID_PAISES, Nombre) VALUES ('01', 'XX', 'Aveiro')"_s);
    auto list = open<TQDBFormListProvincias>();
    // Focuses the row by both key columns, because 01 alone also names an ES province.
    ASSERT_TRUE(list->cxGrid1ServerModeTableView1->focusKey({u"01"_s, u"XX"_s}));
    QString opened;
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        // The editor must load exactly one record: the XX one.
        EXPECT_EQ(master(editor)->recordCount(), 1);
        opened = value(editor, u"Nombre"_s);
        set(editor, u"Nombre"_s, u"Distrito de Aveiro"_s);
        return int(QDialog::Accepted);
    });
    list->Modificar();
    EXPECT_EQ(opened.toStdString(), "Aveiro");
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM PROVINCIAS WHERE ID_PAISES = 'XX' AND Nombre = 'Distrito de Aveiro'"_s),
              1);
    // The existing ES province 01 keeps its name.
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM PROVINCIAS WHERE ID_PAISES = 'ES' AND ID_PROVINCIAS = '01' "_s
                            u"AND Nombre LIKE 'Araba%'"_s),
              1);
}

// A generic list over a table with text, integer yes/no and date columns.
class PruebasList : public TQDBFormList {
public:
    // Sets table, key and SQL on both the controller and the list's own fields, using one query
    // for the grid and the editor.
    explicit PruebasList(DataModuleMain& dm) : TQDBFormList(dm)
    {
        RecordListController& c = controller();
        c.sTabla = sTabla = u"PRUEBAS"_s;
        c.sClave = sClave = u"ID_PRUEBAS"_s;
        c.sSQL = c.sSQLEdit = u"SELECT * FROM PRUEBAS"_s;
    }
};

TEST_F(ListWindows, QuickSearchAfterTheDelayFindsApostropheAndYesNo)
{
    // Columns of text, an integer used as yes/no, and a date.
    company.exec(u"CREATE TABLE PRUEBAS (ID_PRUEBAS VARCHAR(10) NOT NULL PRIMARY KEY, Nombre VARCHAR(50), "_s
                 u"Activo INTEGER, Alta DATETIME)"_s);
    company.exec(u"INSERT INTO PRUEBAS VALUES ('1', 'O''Hara', 1, #2026-06-15#)"_s);
    company.exec(u"INSERT INTO PRUEBAS VALUES ('2', 'Smith', 0, #2026-06-16#)"_s);
    company.exec(u"INSERT INTO PRUEBAS VALUES ('3', 'Nora', 0, #2025-01-15#)"_s);
    PruebasList list(company.dm);
    list.show();
    QApplication::processEvents();
    ASSERT_EQ(list.cxGrid1ServerModeDataSource->rowCount(), 3);

    struct Case {
        const char* text;
        QStringList keys;
    };
    // "O'Hara" checks quoting. "no" finds the Activo 0 rows, and also "Nora" by name. "si" finds
    // Activo 1.
    const Case cases[] = {
        {"O'Hara", {u"1"_s}},
        {"no", {u"2"_s, u"3"_s}},  // "Nora" matches as text too
        {"si", {u"1"_s}},
    };
    for (const Case& c : cases) {
        // Each text typed starts the delay timer; the search runs only when the timer fires.
        list.cxTextEditSearch->setText(QString::fromUtf8(c.text));
        EXPECT_TRUE(list.TimerDelay->isActive());
        // After 700 ms the timer must have stopped, meaning the search has run.
        QTest::qWait(700);
        EXPECT_FALSE(list.TimerDelay->isActive());
        QStringList keys;
        for (int row = 0; row < list.cxGrid1ServerModeDataSource->rowCount(); ++row)
            keys << list.cxGrid1ServerModeDataSource->value(row, u"ID_PRUEBAS"_s).toString();
        // Keys are sorted because only which rows match is checked, not their order.
        keys.sort();
        EXPECT_EQ(keys, c.keys) << c.text << ": " << keys.join(QLatin1Char(',')).toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // Crear during a search keeps the new record visible.
    TQDBFormList::setEditorRunner([&](TQDBForm&) { return int(QDialog::Accepted); });
    // Gives the list a MasterEditor so that Crear has an editor to run.
    list.setEditor(new MasterEditor(company.dm, &list));
    list.Crear();
    // With the "si" search still in place, the grid shows its one match plus the new record.
    EXPECT_EQ(list.cxGrid1ServerModeDataSource->rowCount(), 2);
}

TEST_F(ListWindows, CustomerAccountFillsBankAndMarksValidity)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Entidad, BIC) VALUES ('001', 'Uno', 'Antes', 'ANTES')"_s);
    auto list = open<TQDBFormListClientes>();
    TQDBFormList::setEditorRunner([&](TQDBForm& form) {
        // The customer editor is a PartyEditor, which makes its account controls reachable.
        auto& editor = static_cast<PartyEditor&>(form);
        editor.show();
        QApplication::processEvents();
        // A bank code not in the bank list: Entidad and BIC stay, only the mark reflects the check.
        editor.EditNumeroCuenta->setText(u"es91 9999 0418 4502 0005 1332"_s);
        // setText emits no textEdited, so the signal is raised by hand as typing would raise it;
        // validateAccount then runs the check.
        Q_EMIT editor.EditNumeroCuenta->textEdited(editor.EditNumeroCuenta->text());
        editor.validateAccount();
        EXPECT_EQ(value(editor, u"Entidad"_s).toStdString(), "Antes");
        EXPECT_EQ(value(editor, u"BIC"_s).toStdString(), "ANTES");
        // A bank code outside the bank list leaves the validity mark hidden.
        EXPECT_FALSE(editor.LabelIBANValido->isVisible());
        // A valid IBAN of a known bank.
        editor.EditNumeroCuenta->setText(u"ES9121000418450200051332"_s);
        Q_EMIT editor.EditNumeroCuenta->textEdited(editor.EditNumeroCuenta->text());
        editor.validateAccount();
        // A valid IBAN of a known bank replaces both BIC and Entidad and shows the mark.
        EXPECT_FALSE(value(editor, u"BIC"_s).isEmpty());
        EXPECT_NE(value(editor, u"BIC"_s).toStdString(), "ANTES");
        EXPECT_NE(value(editor, u"Entidad"_s).toStdString(), "Antes");
        EXPECT_TRUE(editor.LabelIBANValido->isVisible());
        editor.hide();
        return int(QDialog::Accepted);
    });
    list->Modificar();
    // The valid number and the new BIC are saved together.
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE NumeroCuenta = 'ES9121000418450200051332' "_s
                            u"AND BIC <> 'ANTES'"_s),
              1)
        << messages.join(QLatin1Char('|')).toStdString();
}

// "Imprimir listado..." previews the grid as the user arranged it: only its visible
// columns, in their order, and exactly the rows its filter leaves, in its sort, over as
// many pages as they take, each headed by the captions.
TEST_F(ListWindows, PrintListPreviewsTheFilteredSortedGridPageByPage)
{
    {
        // Inserts 1500 customers in one transaction. Names run down as keys run up (key 0001 is
        // Cliente 1999, key 1500 is Cliente 0500), so sorting by name reverses key order. Odd keys
        // are in Soria and even keys in Lugo.
        Transaction t = company.db().transaction();
        for (int i = 1; i <= 1500; ++i)
            company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Ciudad, Telefono) VALUES (:k, :n, :c, '600000000')"_s,
                         {{u"k"_s, QString::asprintf("%04d", i)},
                          {u"n"_s, QString::asprintf("Cliente %04d", 2000 - i)},
                          {u"c"_s, i % 2 ? u"Soria"_s : u"Lugo"_s}});
        ASSERT_OK(t.commit());
    }
    auto list = open<TQDBFormListClientes>();
    ServerModeGridView& grid = *list->cxGrid1ServerModeTableView1;
    // Name, code and town shown, in that order; every other column hidden.
    GridColumns columns = grid.columns();
    // Takes the three columns out in the wanted order, then hides every other column and puts it
    // after them.
    GridColumns arranged;
    for (const char* field : {"Nombre", "ID_CLIENTES", "Ciudad"}) {
        const int c = findColumnByField(columns, QString::fromLatin1(field));
        ASSERT_GE(c, 0) << field;
        arranged << columns.takeAt(c);
    }
    for (GridColumn& c : columns)
        c.visible = false;
    grid.setColumns(arranged + columns);
    // Filters Nombre on "7", then sorts by name ascending.
    ASSERT_OK(grid.setColumnFilter(u"Nombre"_s, u"7"_s));
    ASSERT_OK(grid.sortByField(u"Nombre"_s, Qt::AscendingOrder));

    QStringList expected;
    {
        // The expected rows come from the same LIKE '%7%' filter in SQL, each as name, code and
        // town, in the order the grid shows them.
        auto q = company.db().select(u"SELECT ID_CLIENTES, Nombre, Ciudad FROM CLIENTES WHERE Nombre LIKE '%7%' ORDER BY Nombre"_s);
        ASSERT_OK(q);
        while (q->next())
            expected << q->value(1).toString() + u" "_s + q->value(0).toString() + u" "_s + q->value(2).toString();
    }
    ASSERT_EQ(list->cxGrid1ServerModeDataSource->rowCount(), expected.size());

    QTemporaryDir out;
    const QString pdf = out.filePath(u"listado.pdf"_s);
    reports::ui::registerReportWindows(company.dm);
    bool previewed = false;
    // The print action opens the preview modally. This zero-delay timer runs inside that modal
    // loop: it exports the preview to the PDF and closes it, so that trigger returns.
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<reports::ui::TFormPreview*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        previewed = true;
        EXPECT_OK(preview->exportTo(1, pdf));
        preview->reject();
    });
    list->ActionPrintGrid->trigger();
    reports::setPagesHandler({});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(previewed);

    // Without pdftotext the test ends here as skipped, after the preview itself has been checked.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(p.waitForFinished(60000));
    // -layout keeps each grid row on one text line. Pages are split at form feeds, and trailing
    // blank pages are dropped.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // The filtered rows must take at least three pages.
    ASSERT_GE(pages.size(), 3);
    // A printed row is a name, a four-digit code and a town; the code column's caption is Código.
    static const QRegularExpression row(u"^\\s*(Cliente \\d{4})\\s+(\\d{4})\\s+(\\S+)\\s*$"_s);
    static const QRegularExpression captions(u"Nombre\\s+Código\\s+Ciudad"_s);
    QStringList printed;
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(captions)) << "captions on page " << i + 1;
        // The hidden Teléfono column must not appear on any page.
        EXPECT_FALSE(pages[i].contains(u"Teléfono"_s)) << "a hidden column on page " << i + 1;
        for (const QString& line : pages[i].split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
                printed << m.captured(1) + u" "_s + m.captured(2) + u" "_s + m.captured(3);
    }
    // Every filtered row is printed once, in grid order, across all the pages.
    EXPECT_EQ(printed, expected);
    // The first page names the active filter.
    EXPECT_TRUE(pages[0].contains(u"Nombre: \"7\""_s)) << pages[0].left(600).toStdString();
}

TEST_F(ListWindows, PaymentMethodLookupStoresTheHighlightedKeyAndNothingElse)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Uno')"_s);
    // Opens the list through the class registry, as the program does.
    auto list = openRegistered(u"TQDBFormListClientes"_s);
    ASSERT_NE(list, nullptr);
    QStringList stored;
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        editor.show();
        QApplication::processEvents();
        auto* lookup = editor.findChild<DBLookupComboBox*>(u"DBLookupID_FORMAS_PAGO"_s);
        EXPECT_NE(lookup, nullptr);
        if (!lookup)
            return int(QDialog::Rejected);
        // Typed and taken with Enter from the drop-down: the highlighted row, then the
        // one the arrow moves to, then a text that equals an entry but for its case.
        struct Step {
            QString typed;
            int downs;
        };
        // Each step types text, moves down `downs` rows in the drop-down and takes the row with
        // Enter. After each step, stored records the field's key and the text shown.
        for (const Step& step : {Step{u"Trans"_s, 0}, Step{u"Trans"_s, 1}, Step{u"contado"_s, 0}}) {
            lookup->lineEdit()->clear();
            QTest::keyClicks(lookup->lineEdit(), step.typed);
            QWidget* popup = QApplication::activePopupWidget();
            EXPECT_NE(popup, nullptr) << step.typed.toStdString();
            if (!popup)
                continue;
            for (int i = 0; i < step.downs; ++i)
                QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
            QApplication::processEvents();
            stored << value(editor, u"ID_FORMAS_PAGO"_s) + u"="_s + lookup->text();
        }
        // Esc in the drop-down drops what was typed and leaves the window open.
        lookup->lineEdit()->clear();
        QTest::keyClicks(lookup->lineEdit(), u"Tarj"_s);
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_TRUE(editor.isVisible());
        // After Escape, the committed value is still the earlier 01=Contado.
        EXPECT_TRUE(lookup->commitText().ok());
        stored << value(editor, u"ID_FORMAS_PAGO"_s) + u"="_s + lookup->text();
        // A text that names no entry is refused, with the field's caption; the field
        // keeps its key. Leaving it empty clears the field.
        lookup->lineEdit()->clear();
        QTest::keyClicks(lookup->lineEdit(), u"Co"_s);
        // The drop-down is closed so that the typed text, which names no entry, reaches
        // commitText, which refuses it.
        lookup->hidePopup();
        EXPECT_FALSE(lookup->commitText().ok());
        stored << value(editor, u"ID_FORMAS_PAGO"_s) + u"="_s + lookup->text();
        lookup->lineEdit()->clear();
        // Emptying the text and raising textEdited makes the commit clear the key, which shows as
        // the empty last entry of stored.
        Q_EMIT lookup->lineEdit()->textEdited(QString());
        EXPECT_TRUE(lookup->commitText().ok());
        stored << value(editor, u"ID_FORMAS_PAGO"_s);
        // The last committed text is the value saved with the record.
        lookup->typeText(u"Bizum"_s);
        lookup->hidePopup();
        EXPECT_TRUE(lookup->commitText().ok());
        editor.hide();
        return int(QDialog::Accepted);
    });
    list->DataSetEdit1->trigger();
    // In order: the highlighted row, the row below it, a match ignoring case, kept after Escape,
    // kept after the refusal, then empty after clearing.
    EXPECT_EQ(stored.join(u"|"_s).toStdString(),
              "02=Transferencia bancaria|03=Transferencia a 30 días|01=Contado|01=Contado|01=Contado|");
    EXPECT_EQ(messages.join(u"|"_s).toStdString(), "«Co» no está en la lista de Forma de pago.");
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_FORMAS_PAGO = '12'"_s), 1);
}

TEST_F(ListWindows, DeletingWhatDocumentsNameAsksAgainSayingHowMany)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Uno')"_s);
    // The customer is named by two invoices and one budget: three documents.
    company.exec(u"INSERT INTO INGRESOS (ID_INGRESOS, ID_CLIENTES, Nombre) VALUES ('26FA00001', '001', 'Uno')"_s);
    company.exec(u"INSERT INTO INGRESOS (ID_INGRESOS, ID_CLIENTES, Nombre) VALUES ('26FA00002', '001', 'Uno')"_s);
    company.exec(u"INSERT INTO PRESUPUESTOS (ID_PRESUPUESTOS, ID_CLIENTES) VALUES ('26P00001', '001')"_s);
    company.exec(u"INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre) VALUES ('P1', 'Tornillo')"_s);
    for (int line = 1; line <= 2; ++line)  // two lines of one invoice: one document
        company.exec(u"INSERT INTO INGRESOS_DATOS (ID_INGRESOS, Posicion, ID_PRODUCTOS) VALUES ('26FA00001', :P, 'P1')"_s,
                     {{u"P"_s, line}});
    TQDBFormList::setEditorRunner([](TQDBForm&) { return int(QDialog::Accepted); });

    struct Case {
        QString listClass, table, key, question;
    };
    const Case cases[] = {
        {u"TQDBFormListClientes"_s, u"CLIENTES"_s, u"ID_CLIENTES"_s,
         u"3 documentos hacen referencia a Uno (001). Los documentos conservan su propia copia de los datos y no "_s
         u"cambiarán. ¿Desea eliminarlo de todas formas?"_s},
        {u"TQDBFormListProductos"_s, u"PRODUCTOS"_s, u"ID_PRODUCTOS"_s,
         u"Un documento hace referencia a Tornillo (P1). El documento conserva su propia copia de los datos y no "_s
         u"cambiará. ¿Desea eliminarlo de todas formas?"_s},
    };
    for (const Case& c : cases) {
        auto list = openRegistered(c.listClass);
        ASSERT_NE(list, nullptr);
        const QString remaining = u"SELECT COUNT(*) FROM "_s + c.table;
        // No comes first, keeping the record with a count of 1; Yes then deletes it.
        for (auto reply : {QMessageBox::No, QMessageBox::Yes}) {
            messages.clear();
            answer = reply;
            list->DataSetDelete1->trigger();
            // The question states how many documents there are, in the singular for one.
            EXPECT_EQ(messages.join(u"|"_s).toStdString(), c.question.toStdString()) << c.table.toStdString();
            EXPECT_EQ(company.count(remaining), reply == QMessageBox::Yes ? 0 : 1) << c.table.toStdString();
        }
    }
    // The documents keep their own copy and stay.
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM INGRESOS"_s), 2);
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM INGRESOS_DATOS"_s), 2);
}

TEST_F(ListWindows, NifShowsAValidityMarkAndIsNeverRefused)
{
    company.exec(u"INSERT INTO PROVEEDORES (ID_PROVEEDORES, Nombre) VALUES ('0001', 'Uno')"_s);
    auto list = openRegistered(u"TQDBFormListProveedores"_s);
    ASSERT_NE(list, nullptr);
    QList<bool> marks;
    TQDBFormList::setEditorRunner([&](TQDBForm& form) {
        auto& editor = static_cast<PartyEditor&>(form);
        editor.show();
        QApplication::processEvents();
        // Four NIF texts. The first two must show the mark, the last two must not.
        for (const QString& nif : {u"b-1234567.4"_s, u"ESX1234567L"_s, u"B12345678"_s, u"FR40303265045"_s}) {
            editor.EditNIF->setText(nif);
            // textEdited is raised by hand, because setText does not emit it.
            Q_EMIT editor.EditNIF->textEdited(nif);
            marks << editor.LabelNIFValido->isVisible();
        }
        editor.hide();
        return int(QDialog::Accepted);
    });
    list->DataSetEdit1->trigger();
    // The result is only a mark: no message refuses any NIF, and the last one is saved.
    EXPECT_EQ(marks, (QList<bool>{true, true, false, false}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM PROVEEDORES WHERE NIF = 'FR40303265045'"_s), 1);
}

TEST_F(ListWindows, ExportOffersEveryFormatWritesTheChosenOneAndAsksBeforeOverwriting)
{
    company.exec(u"INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Precio, IVA) VALUES ('001', 'Tornillo, largo', 1.5, 21)"_s);
    auto list = openRegistered("TQDBFormListProductos");
    ASSERT_TRUE(list);
    const QString file = company.dir.filePath(u"productos"_s);
    const QStringList formats{u"MS Excel (*.xlsx)"_s, u"HTML (*.html)"_s, u"Texto (*.txt)"_s, u"XML (*.xml)"_s};
    // Picks a format, types the file name without an extension and presses Enter in the dialog's
    // name field.
    auto save = [&file](QFileDialog* dialog, const QString& format) {
        dialog->selectNameFilter(format);
        auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
        name->setText(file);
        QTest::keyClick(name, Qt::Key_Return);
    };

    QStringList offered;
    QString title;
    onModal<QFileDialog>([&](QFileDialog* dialog) {
        offered = dialog->nameFilters();
        title = dialog->windowTitle();
        save(dialog, formats[2]);
    });
    // The .txt extension is added to the typed name.
    list->ActionExcel->trigger();
    EXPECT_EQ(offered, formats);
    EXPECT_EQ(title.toStdString(), "Exportar datos");
    QFile text(file + u".txt"_s);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(text.readAll());
    text.close();
    // A value containing a comma is written inside double quotes.
    EXPECT_TRUE(written.contains(u"\"Tornillo, largo\""_s)) << written.toStdString();

    // The same name again: the dialog asks first, and No leaves the file alone.
    bool asked = false;
    onModal<QFileDialog>([&](QFileDialog* dialog) {
        // Registered before saving, so it answers No to the overwrite question that the same name
        // raises.
        onModal<QMessageBox>([&asked](QMessageBox* box) {
            asked = true;
            box->button(QMessageBox::No)->click();
        });
        save(dialog, formats[2]);
        // Rejects the file dialog after the overwrite has been refused.
        dialog->reject();
    });
    // The file is first replaced by "kept", so any write by the second export would show.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("kept");
    text.close();
    list->ActionExcel->trigger();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("kept"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

// The colour painted at the top right corner of a cell, where no text is drawn.
static QColor cellColour(QTableView* view, const QModelIndex& index)
{
    // Samples one pixel just inside the cell's top right corner, from a grab of the viewport.
    const QRect r = view->visualRect(index);
    return QColor(view->viewport()->grab().toImage().pixel(r.right() - 1, r.top() + 1));
}

TEST_F(ListWindows, FocusedRowColoursReachMoneyAndPercentColumns)
{
    company.exec(u"INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Precio, IVA, TOTAL) VALUES ('001', 'Uno', 2, 21, 2.42)"_s);
    company.exec(u"INSERT INTO PRODUCTOS (ID_PRODUCTOS, Nombre, Precio, IVA, TOTAL) VALUES ('002', 'Dos', 3, 10, 3.3)"_s);
    auto list = openRegistered("TQDBFormListProductos");
    ASSERT_TRUE(list);
    ServerModeGridView* grid = list->cxGrid1ServerModeTableView1;
    ServerModeSource* source = list->cxGrid1ServerModeDataSource;
    ASSERT_TRUE(grid->focusRow(0));
    // Gives the row-0 index for a field, using the source's column index for that name.
    auto at = [&](const char* field) { return grid->model()->index(0, source->fieldIndex(QString::fromLatin1(field))); };

    // With focus in the search box, every cell of the current row, money and percent included, has
    // the unfocused row colour.
    list->cxTextEditSearch->setFocus();
    // Focus arrives asynchronously, so the wait comes before the pixel reads.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->cxTextEditSearch->hasFocus(); }, 1000));
    for (const char* field : {"Nombre", "Precio", "IVA", "TOTAL"})
        EXPECT_EQ(cellColour(grid, at(field)), QColor(kUnfocusedRowColor)) << field;

    grid->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->hasFocus(); }, 1000));
    // With the grid focused, the current cell gets the focused-cell colour in the money and
    // percent columns too.
    for (const char* field : {"Precio", "IVA"}) {
        grid->setCurrentIndex(at(field));
        EXPECT_EQ(cellColour(grid, at(field)), QColor(kFocusedCellColor)) << field;
        // The rest of the row keeps the row colour, not the style's highlight.
        EXPECT_EQ(cellColour(grid, at("Nombre")), QColor(kUnfocusedRowColor)) << field;
    }
}

// A data packet with three fields (Pieza and Nota as text, Cantidad as a double) and one row. It
// serves both as the memo field's definition and as the customer's value.
const char* const kPiezas =
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Pieza\" fieldtype=\"string\" WIDTH=\"40\"/><FIELD attrname=\"Cantidad\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"Nota\" fieldtype=\"string\" WIDTH=\"40\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
    "<ROW Pieza=\"Tuerca\" Cantidad=\"4\" Nota=\"M6\"/></ROWDATA></DATAPACKET>";

TEST_F(ListWindows, NestedGridKeepsItsArrangementInLayoutIniAndPaintsTheFocusedRow)
{
    // Adds a memo column and describes it in CAMPOS using the packet, so the editor shows it as a
    // nested grid.
    company.exec(u"ALTER TABLE CLIENTES ADD Piezas MEMO"_s);
    company.exec(u"INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta, Valores) VALUES ('CLIENTES', 'Piezas', 'Memo', "_s
                 u"'Piezas', :V)"_s,
                 {{u"V"_s, QString::fromUtf8(kPiezas)}});
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Piezas) VALUES ('001', 'Uno', :V)"_s,
                 {{u"V"_s, QString::fromUtf8(kPiezas)}});
    auto list = openRegistered("TQDBFormListClientes");
    ASSERT_TRUE(list);

    // First showing: the user widens Pieza and puts Cantidad first. The focus is not in
    // the grid (the focused cell, Nota, is being edited).
    QColor pieza, cantidad;
    onModal<TQDBForm>([&](TQDBForm* editor) {
        auto* nested = editor->findChild<XmlMemoGrid*>();
        if (nested) {
            QTableView* view = nested->grid();
            view->setCurrentIndex(view->model()->index(0, 2));
            pieza = cellColour(view, view->model()->index(0, 0));
            cantidad = cellColour(view, view->model()->index(0, 1));
            // A width of 177 and Cantidad moved to the front form the arrangement to look for
            // later.
            view->setColumnWidth(0, 177);
            view->horizontalHeader()->moveSection(1, 0);
        }
        editor->reject();
    });
    list->Modificar();
    EXPECT_EQ(pieza, QColor(kUnfocusedRowColor));
    EXPECT_EQ(cantidad, QColor(kUnfocusedRowColor));
    // Closing the editor has written the arrangement to layout.ini in the company folder. It is
    // stored under the editor's form name and a view named after the table and field.
    const auto stored = GridLayoutStore(company.dir.filePath(u"layout.ini"_s))
                            .load(u"TQDBFormClientes"_s, u"ViewCLIENTESPiezas"_s);
    ASSERT_TRUE(stored.has_value());

    // Next showing, after the record is loaded again: the arrangement is back.
    int width = -1, firstField = -1;
    onModal<TQDBForm>([&](TQDBForm* editor) {
        if (auto* nested = editor->findChild<XmlMemoGrid*>()) {
            width = nested->grid()->columnWidth(0);
            firstField = nested->grid()->horizontalHeader()->logicalIndex(0);
        }
        editor->reject();
    });
    list->Modificar();
    // The arrangement is back: column 0 has width 177, and the first visual column is logical
    // column 1, Cantidad.
    EXPECT_EQ(width, 177);
    EXPECT_EQ(firstField, 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ListWindows, TextThatIsNoNumberIsRefusedAloudInFieldsAndNestedCells)
{
    company.exec(u"ALTER TABLE CLIENTES ADD Piezas MEMO"_s);
    company.exec(u"INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta, Valores) VALUES ('CLIENTES', 'Piezas', 'Memo', "_s
                 u"'Piezas', :V)"_s,
                 {{u"V"_s, QString::fromUtf8(kPiezas)}});
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Descuento, Piezas) VALUES ('001', 'Uno', 5, :V)"_s,
                 {{u"V"_s, QString::fromUtf8(kPiezas)}});
    auto list = openRegistered("TQDBFormListClientes");
    ASSERT_TRUE(list);
    QString cellAfter;
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        editor.show();
        QApplication::setActiveWindow(&editor);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
        for (DBNumberEdit* e : editor.findChildren<DBNumberEdit*>())
            if (bindingOf(e)->fieldName() == u"Descuento"_s) {
                e->setFocus();
                e->selectAll();
                QTest::keyClicks(e, u"abc"_s);
                // "abc" followed by Tab in Descuento must be refused with a message.
                QTest::keyClick(e, Qt::Key_Tab);
            }
        auto* nested = editor.findChild<XmlMemoGrid*>();
        EXPECT_NE(nested, nullptr);
        if (nested) {
            QTableView* view = nested->grid();
            // Cantidad is the packet's second column.
            const QModelIndex cantidad = view->model()->index(0, 1);
            view->setFocus();
            view->setCurrentIndex(cantidad);  // the grid edits the cell it moves to
            QApplication::processEvents();
            // The cell editor is the QLineEdit that now has the focus.
            auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (cell) {
                cell->selectAll();
                QTest::keyClicks(cell, u"mucho"_s);
                QTest::keyClick(cell, Qt::Key_Return);
            }
            // Waits up to 2 s for the second refusal message.
            QTest::qWaitFor([&] { return messages.size() == 2; }, 2000);
            cellAfter = cantidad.data().toString();
        }
        editor.hide();
        return int(QDialog::Rejected);
    });
    list->Modificar();
    EXPECT_EQ(messages.join(u"|"_s).toStdString(), "abc no es un número válido.|mucho no es un número válido.");
    // The cell keeps the packet's value 4, and the rejected editor leaves Descuento at 5.
    EXPECT_EQ(cellAfter.toStdString(), "4");
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE Descuento = 5"_s), 1);
}

TEST_F(ListWindows, EditorsShowEveryCaptionWholeWithTheirFieldsInOneColumn)
{
    // The longest IBAN there is: 34 characters.
    const QString iban = u"MT84MALT011000012345MTLCAST001SWWW"_s;
    ASSERT_EQ(iban.size(), 34);
    // For each of the six list classes, the editor that Crear opens is checked through onModal.
    for (const char* className : {"TQDBFormListClientes", "TQDBFormListProveedores", "TQDBFormListProductos",
                                  "TQDBFormListFormasPago", "TQDBFormListPaises", "TQDBFormListProvincias"}) {
        SCOPED_TRACE(className);
        auto list = openRegistered(className);
        ASSERT_TRUE(list);
        onModal<TQDBForm>([&](TQDBForm* editor) {
            // On every page: each vertical group's fields start at one line, and no
            // caption is cut.
            QList<LayoutGroup*> pages;
            for (LayoutGroup* group : editor->dxLayoutControl->groups())
                if (group->tabbed())
                    pages << group;
            // The first tabbed group's element count gives the number of pages; without a tabbed
            // group the editor is one page.
            const int pageCount = pages.isEmpty() ? 1 : int(pages.first()->elements().size());
            for (int page = 0; page < pageCount; ++page) {
                if (!pages.isEmpty()) {
                    pages.first()->setCurrentPage(page);
                    QApplication::processEvents();
                }
                for (LayoutGroup* group : editor->dxLayoutControl->groups()) {
                    // Only visible vertical groups that are not tab groups are checked.
                    if (group->tabbed() || group->orientation() != Qt::Vertical || !group->isVisibleTo(editor))
                        continue;
                    QList<int> starts;
                    for (QWidget* e : group->elements())
                        if (auto* item = qobject_cast<LayoutItem*>(e); item && !item->caption().isEmpty() && item->control())
                            starts << item->control()->mapTo(editor, QPoint()).x();
                    for (int x : starts)
                        EXPECT_EQ(x, starts.first()) << group->objectName().toStdString();
                }
                for (QLabel* label : editor->findChildren<QLabel*>())
                    if (!label->text().isEmpty() && label->isVisibleTo(editor))
                        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
                // A group box must be wider than its title plus 8 pixels.
                for (QGroupBox* box : editor->findChildren<QGroupBox*>())
                    if (box->isVisibleTo(editor))
                        EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->title()) + 8)
                            << box->title().toStdString();
                for (QCheckBox* check : editor->findChildren<QCheckBox*>())
                    if (check->isVisibleTo(editor))
                        EXPECT_GE(check->width(), check->sizeHint().width()) << check->text().toStdString();
            }
            // The title with the program's name, and the frame's buttons beside it.
            QFont bold = editor->font();
            bold.setBold(true);
            // The window must fit the bold title with the program name plus 100 pixels for the
            // frame buttons. Where there is an account field, it must fit the 34-character IBAN
            // plus 8 pixels.
            EXPECT_GE(editor->width(), QFontMetrics(bold).horizontalAdvance(editor->windowTitle() + u" — Velmora"_s) + 100);
            // A full IBAN in the account field.
            if (auto* account = editor->findChild<QLineEdit*>(u"DBEditNumeroCuenta"_s))
                EXPECT_GT(account->width(), account->fontMetrics().horizontalAdvance(iban) + 8);
            editor->reject();
        });
        list->Crear();
    }
}

TEST_F(ListWindows, EnviarOpensTheMailClientWithTheRecordsPdf)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email) VALUES ('001', 'Uno', 'uno@example.com')"_s);
    // The subject contains a semicolon and an accented letter, and must still reach the mail
    // client as one argument.
    ASSERT_OK(company.dm.QueryConfiguracion().post({{u"EmailAsunto"_s, u"Su ficha; al día"_s}}));
    // The reports folder as a new company has it: "Informes".
    ASSERT_TRUE(QDir(company.dir.path()).mkpath(u"Informes"_s));
    // A blank report is copied in under the name the list will print.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/reports/blank.fr3"),
                            company.dir.filePath(u"Informes/ficha.fr3"_s)));
    auto list = open<TQDBFormListClientes>();
    list->sInformeBase = u"ficha.fr3"_s;
    list->ActionEnviar->setVisible(true); // as the list's creator shows it when the report exists
    // updateActions recomputes the enabled state after the action is made visible.
    list->updateActions();
    ASSERT_TRUE(list->ActionEnviar->isEnabled());

    // Records each run of xdg-email together with its arguments.
    test::FakeProgram xdgEmail(u"xdg-email"_s);
    list->ActionEnviar->trigger();
    // The PDF is written to the company folder and named after the record's key.
    const QString pdf = company.dir.filePath(u"001.pdf"_s);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(xdgEmail.calls().size(), 1);
    // The mail client gets the record's e-mail, the subject and the PDF as an attachment, with
    // --utf8 first.
    EXPECT_EQ(xdgEmail.calls()[0], (QStringList{u"--utf8"_s, u"--to"_s, u"uno@example.com"_s, u"--subject"_s,
                                                u"Su ficha; al día"_s, u"--attach"_s, pdf}));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The attachment is a real PDF: it starts with %PDF.
    EXPECT_TRUE(written.read(4) == "%PDF");
}

} // namespace
