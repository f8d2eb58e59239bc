// The list and editor windows offscreen: the commands with their editors answered by
// a hook and message boxes answered by another, over a temporary company.

#include "forms/ui/master/master_editors.h"
#include "forms/ui/master/master_lists_windows.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/server_mode_grid_view.h"
#include "forms/ui/db_text_controls.h"
#include "forms/server_mode_source.h"
#include "data/recordset/field.h"
#include "reports/report_service.h"
#include "reports/ui/form_preview.h"
#include "reports/ui/register_report_windows.h"
#include "list_company.h"
#include "tests/support/result_assert.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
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

// "Imprimir listado..." previews the grid as the user arranged it: only its visible
// columns, in their order, and exactly the rows its filter leaves, in its sort, over as
// many pages as they take, each headed by the captions.
TEST_F(ListWindows, PrintListPreviewsTheFilteredSortedGridPageByPage)
{
    {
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
    GridColumns arranged;
    for (const char* field : {"Nombre", "ID_CLIENTES", "Ciudad"}) {
        const int c = findColumnByField(columns, QString::fromLatin1(field));
        ASSERT_GE(c, 0) << field;
        arranged << columns.takeAt(c);
    }
    for (GridColumn& c : columns)
        c.visible = false;
    grid.setColumns(arranged + columns);
    ASSERT_OK(grid.setColumnFilter(u"Nombre"_s, u"7"_s));
    ASSERT_OK(grid.sortByField(u"Nombre"_s, Qt::AscendingOrder));

    QStringList expected;
    {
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

    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GE(pages.size(), 3);
    static const QRegularExpression row(u"^\\s*(Cliente \\d{4})\\s+(\\d{4})\\s+(\\S+)\\s*$"_s);
    static const QRegularExpression captions(u"Nombre\\s+Código\\s+Ciudad"_s);
    QStringList printed;
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(captions)) << "captions on page " << i + 1;
        EXPECT_FALSE(pages[i].contains(u"Teléfono"_s)) << "a hidden column on page " << i + 1;
        for (const QString& line : pages[i].split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch m = row.match(line); m.hasMatch())
                printed << m.captured(1) + u" "_s + m.captured(2) + u" "_s + m.captured(3);
    }
    EXPECT_EQ(printed, expected);
    EXPECT_TRUE(pages[0].contains(u"Nombre: \"7\""_s)) << pages[0].left(600).toStdString();
}

} // namespace
