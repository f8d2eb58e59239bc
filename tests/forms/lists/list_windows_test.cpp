// The list and editor windows offscreen: the commands with their editors answered by
// a hook and message boxes answered by another, over a temporary company.

#include "forms/ui/master/master_editors.h"
#include "forms/ui/master/master_lists_windows.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/server_mode_grid_view.h"
#include "forms/ui/db_text_controls.h"
#include "forms/server_mode_source.h"
#include "data/recordset/field.h"
#include "list_company.h"
#include "tests/support/fake_program.h"
#include "tests/support/result_assert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace velmora;
using namespace velmora::forms;
using velmora::test::ListCompany;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "list_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

class ListWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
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

    template <class List>
    std::unique_ptr<List> open()
    {
        auto list = std::make_unique<List>(company.dm);
        list->show();
        QApplication::processEvents();
        return list;
    }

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
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

TEST_F(ListWindows, CrearOnEmptyCustomersGivesFirstKeyAndFocusesIt)
{
    ASSERT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES"_s), 0);
    company.exec(u"UPDATE configuracion SET Pais = 'España'"_s);
    ASSERT_OK(company.dm.QueryConfiguracion().open(company.db()));
    auto list = open<TQDBFormListClientes>();
    QString seenKey, seenCountry, caption;
    int seenMode = -1;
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
    EXPECT_EQ(seenKey.toStdString(), "001");
    EXPECT_EQ(seenCountry.toStdString(), "España");
    EXPECT_EQ(seenMode, 1);
    EXPECT_EQ(caption.toStdString(), "Clientes » Crear");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_CLIENTES = '001' AND Nombre = 'Primero'"_s), 1);
    EXPECT_EQ(list->cxGrid1ServerModeTableView1->currentValue(u"ID_CLIENTES"_s).toString().toStdString(),
              "001");
}

TEST_F(ListWindows, KeyTakenWhileTheEditorIsOpenIsRenumbered)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('007', 'Siete')"_s);
    auto list = open<TQDBFormListClientes>();
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        EXPECT_EQ(value(editor, u"ID_CLIENTES"_s).toStdString(), "008");
        set(editor, u"Nombre"_s, u"Mío"_s);
        company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('008', 'Otra ventana')"_s);
        return int(QDialog::Accepted);
    });
    list->Crear();
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_CLIENTES = '009' AND Nombre = :N"_s,
                            {{u"N"_s, u"Mío"_s}}),
              1);
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_CLIENTES = '008' AND Nombre = 'Otra ventana'"_s), 1);
    EXPECT_EQ(list->cxGrid1ServerModeTableView1->currentValue(u"ID_CLIENTES"_s).toString().toStdString(),
              "009");
}

TEST_F(ListWindows, RecordDeletedByAnotherWindowIsReportedAndNothingChanges)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Uno')"_s);
    auto list = open<TQDBFormListClientes>();
    ASSERT_TRUE(list->DataSetEdit1->isEnabled());
    company.exec(u"DELETE FROM CLIENTES"_s);
    bool editorShown = false;
    TQDBFormList::setEditorRunner([&](TQDBForm&) {
        editorShown = true;
        return int(QDialog::Accepted);
    });
    list->Modificar();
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

    for (QDialog::DialogCode result : {QDialog::Rejected, QDialog::Accepted}) {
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
        EXPECT_TRUE(nif->isEnabled());
        EXPECT_FALSE(nombre->isEnabled());
        EXPECT_TRUE(conRE->isEnabled());
        EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES"_s), result == QDialog::Accepted ? 0 : 1)
            << messages.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ListWindows, DisabledRibbonActionLeavesOnlyBrowsingCommands)
{
    company.exec(u"INSERT INTO PAISES (ID_PAISES, Nombre) VALUES ('XX', 'Prueba')"_s);
    QAction ribbon(u"Paises"_s);
    ribbon.setObjectName(u"ActionListPaises"_s);
    ribbon.setEnabled(false);
    ListWindowServices services;
    services.mainAction = [&](const QString& name) { return name == ribbon.objectName() ? &ribbon : nullptr; };
    setListWindowServices(services);

    auto list = open<TQDBFormListPaises>();
    ASSERT_GT(list->cxGrid1ServerModeDataSource->rowCount(), 0);
    for (QAction* a : {list->DataSetInsert1, list->DataSetEdit1, list->DataSetDelete1, list->DataSetCopy})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    list->Refrescar();
    EXPECT_FALSE(list->DataSetEdit1->isEnabled());
    EXPECT_TRUE(list->ActionBuscar->isEnabled());
    EXPECT_FALSE(list->DataSetCopy->isVisible());

    // With the action enabled the same list offers them.
    ribbon.setEnabled(true);
    auto allowed = open<TQDBFormListPaises>();
    EXPECT_TRUE(allowed->DataSetInsert1->isEnabled());
    EXPECT_TRUE(allowed->DataSetEdit1->isEnabled());
}

TEST_F(ListWindows, ProvincesWithTheSameCodeInTwoCountriesAreEditedApart)
{
    company.exec(u"INSERT INTO PAISES (ID_PAISES, Nombre) VALUES ('XX', 'Prueba')"_s);
    company.exec(u"INSERT INTO PROVINCIAS (ID_PROVINCIAS, ID_PAISES, Nombre) VALUES ('01', 'XX', 'Aveiro')"_s);
    auto list = open<TQDBFormListProvincias>();
    ASSERT_TRUE(list->cxGrid1ServerModeTableView1->focusKey({u"01"_s, u"XX"_s}));
    QString opened;
    TQDBFormList::setEditorRunner([&](TQDBForm& editor) {
        EXPECT_EQ(master(editor)->recordCount(), 1);
        opened = value(editor, u"Nombre"_s);
        set(editor, u"Nombre"_s, u"Distrito de Aveiro"_s);
        return int(QDialog::Accepted);
    });
    list->Modificar();
    EXPECT_EQ(opened.toStdString(), "Aveiro");
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM PROVINCIAS WHERE ID_PAISES = 'XX' AND Nombre = 'Distrito de Aveiro'"_s),
              1);
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM PROVINCIAS WHERE ID_PAISES = 'ES' AND ID_PROVINCIAS = '01' "_s
                            u"AND Nombre LIKE 'Araba%'"_s),
              1);
}

// A generic list over a table with text, integer yes/no and date columns.
class PruebasList : public TQDBFormList {
public:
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
    const Case cases[] = {
        {"O'Hara", {u"1"_s}},
        {"no", {u"2"_s, u"3"_s}},  // "Nora" matches as text too
        {"si", {u"1"_s}},
    };
    for (const Case& c : cases) {
        list.cxTextEditSearch->setText(QString::fromUtf8(c.text));
        EXPECT_TRUE(list.TimerDelay->isActive());
        QTest::qWait(700);
        EXPECT_FALSE(list.TimerDelay->isActive());
        QStringList keys;
        for (int row = 0; row < list.cxGrid1ServerModeDataSource->rowCount(); ++row)
            keys << list.cxGrid1ServerModeDataSource->value(row, u"ID_PRUEBAS"_s).toString();
        keys.sort();
        EXPECT_EQ(keys, c.keys) << c.text << ": " << keys.join(QLatin1Char(',')).toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // Crear during a search keeps the new record visible.
    TQDBFormList::setEditorRunner([&](TQDBForm&) { return int(QDialog::Accepted); });
    list.setEditor(new MasterEditor(company.dm, &list));
    list.Crear();
    EXPECT_EQ(list.cxGrid1ServerModeDataSource->rowCount(), 2);
}

TEST_F(ListWindows, CustomerAccountFillsBankAndMarksValidity)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Entidad, BIC) VALUES ('001', 'Uno', 'Antes', 'ANTES')"_s);
    auto list = open<TQDBFormListClientes>();
    TQDBFormList::setEditorRunner([&](TQDBForm& form) {
        auto& editor = static_cast<PartyEditor&>(form);
        editor.show();
        QApplication::processEvents();
        // A bank code not in the bank list: Entidad and BIC stay, only the mark reflects the check.
        editor.EditNumeroCuenta->setText(u"es91 9999 0418 4502 0005 1332"_s);
        Q_EMIT editor.EditNumeroCuenta->textEdited(editor.EditNumeroCuenta->text());
        editor.validateAccount();
        EXPECT_EQ(value(editor, u"Entidad"_s).toStdString(), "Antes");
        EXPECT_EQ(value(editor, u"BIC"_s).toStdString(), "ANTES");
        EXPECT_FALSE(editor.LabelIBANValido->isVisible());
        // A valid IBAN of a known bank.
        editor.EditNumeroCuenta->setText(u"ES9121000418450200051332"_s);
        Q_EMIT editor.EditNumeroCuenta->textEdited(editor.EditNumeroCuenta->text());
        editor.validateAccount();
        EXPECT_FALSE(value(editor, u"BIC"_s).isEmpty());
        EXPECT_NE(value(editor, u"BIC"_s).toStdString(), "ANTES");
        EXPECT_NE(value(editor, u"Entidad"_s).toStdString(), "Antes");
        EXPECT_TRUE(editor.LabelIBANValido->isVisible());
        editor.hide();
        return int(QDialog::Accepted);
    });
    list->Modificar();
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE NumeroCuenta = 'ES9121000418450200051332' "_s
                            u"AND BIC <> 'ANTES'"_s),
              1)
        << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ListWindows, EnviarOpensTheMailClientWithTheRecordsPdf)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email) VALUES ('001', 'Uno', 'uno@example.com')"_s);
    ASSERT_OK(company.dm.QueryConfiguracion().post({{u"EmailAsunto"_s, u"Su ficha; al día"_s}}));
    // The reports folder as a new company has it: "Informes".
    ASSERT_TRUE(QDir(company.dir.path()).mkpath(u"Informes"_s));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_SOURCE_DIR "/resources/reports/blank.fr3"),
                            company.dir.filePath(u"Informes/ficha.fr3"_s)));
    auto list = open<TQDBFormListClientes>();
    list->sInformeBase = u"ficha.fr3"_s;
    list->ActionEnviar->setVisible(true); // as the list's creator shows it when the report exists
    list->updateActions();
    ASSERT_TRUE(list->ActionEnviar->isEnabled());

    test::FakeProgram xdgEmail(u"xdg-email"_s);
    list->ActionEnviar->trigger();
    const QString pdf = company.dir.filePath(u"001.pdf"_s);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(xdgEmail.calls().size(), 1);
    EXPECT_EQ(xdgEmail.calls()[0], (QStringList{u"--utf8"_s, u"--to"_s, u"uno@example.com"_s, u"--subject"_s,
                                                u"Su ficha; al día"_s, u"--attach"_s, pdf}));
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(4) == "%PDF");
}

} // namespace
