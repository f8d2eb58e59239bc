// The list commands without windows: keys of new and copied records, records deleted
// meanwhile, keys taken by another writer, two-column keys, own records, scripts.
// The storage cases run on SQLite, and on PostgreSQL in the forms_lists_postgres_tests
// build of this file.

#include "forms/record_list_controller.h"

#include "data/recordset/field.h"
#include "list_company.h"
#include "tests/support/result_assert.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace velmora;
using namespace velmora::forms;
using velmora::test::ListCompany;

namespace {

// A list over `table` whose grid focuses the row given by `focused`.
struct List {
    // Controller under test, configured in the constructor with raw table and key names as the
    // dialogs would set them.
    RecordListController c;
    // Column-to-value map that stands in for the grid's focused row; leaving it empty means no row
    // is focused.
    QVariantMap focused;

    // An empty key2 makes a single-column key; firstId is the key a table with no rows starts
    // from, and an empty one leaves new keys for the user to type.
    List(DataModuleMain& dm, const QString& table, const QString& key, const QString& key2 = {},
         const QString& firstId = {})
        : c(dm)
    {
        c.sTabla = table;
        c.sClave = key;
        c.sClave2 = key2;
        c.sFirstID = firstId;
        // Both the list query and the edit query start unfiltered, so each test sees every row of
        // the table.
        c.sSQL = c.sSQLEdit = u"SELECT * FROM "_s + table;
        // Captures this, so the List must not be copied or moved once constructed; the lambda
        // would still read the old object's map.
        c.setCurrentValueReader([this](const QString& column) -> std::optional<QVariant> {
            // Column names are compared case-insensitively, so a focused entry in any letter case
            // matches the controller's column name.
            for (auto it = focused.begin(); it != focused.end(); ++it)
                if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                    return it.value();
            // No entry for the column reads as "no value" rather than as a null value.
            return std::nullopt;
        });
        // A two-column key is passed as one string with the columns separated by ';', for example
        // "ID_PROVINCIAS;ID_PAISES".
        EXPECT_OK(c.SetPrimaryKeys(key2.isEmpty() ? key : key + QLatin1Char(';') + key2));
    }

    // Dereferences the field lookup without a check, so it is only used with column names the
    // table has.
    QString field(const QString& name) { return c.ClientDataSetMaster().findField(name)->asString(); }
    void set(const QString& name, const QVariant& v)
    {
        // ASSERT inside a void helper only returns from the helper; the calling test keeps running
        // after a failed setValue.
        ASSERT_OK(c.ClientDataSetMaster().findField(name)->setValue(v));
    }
};

class Storage : public ::testing::TestWithParam<bool> {
protected:
    // GetParam() is true for PostgreSQL and false for SQLite; a company that reports a skip reason
    // skips the case instead of failing it.
    void SetUp() override
    {
        company = std::make_unique<ListCompany>(GetParam());
        if (!company->skipReason.isEmpty())
            GTEST_SKIP() << company->skipReason.toStdString();
        ASSERT_TRUE(company->ok);
    }
    std::unique_ptr<ListCompany> company;
};

// Gives each instantiation a readable name such as
// Backends/Storage.CrearTakesFirstKeyThenNextAndStoresTheRecord/SQLite.
std::string backendName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "PostgreSQL" : "SQLite"; }

TEST_P(Storage, CrearTakesFirstKeyThenNextAndStoresTheRecord)
{
    List clientes(company->dm, u"CLIENTES"_s, u"ID_CLIENTES"_s, {}, u"001"_s);
    // With firstId "001" and an empty table, the first insert receives "001" and the second,
    // taking the next number after it, "002".
    for (const char* expected : {"001", "002"}) {
        ASSERT_OK(clientes.c.openFocusedRecord(ListMode::Inserting));
        ASSERT_OK(clientes.c.beginInsert());
        EXPECT_EQ(clientes.field(u"ID_CLIENTES"_s).toStdString(), expected);
        // The test expects the master dataset's tag to be 1 while a new record is open.
        EXPECT_EQ(clientes.c.ClientDataSetMaster().tag(), 1);
        clientes.set(u"Nombre"_s, u"O'Hara"_s);
        ApplyOutcome out = clientes.c.applyChanges();
        ASSERT_TRUE(out.ok()) << out.error.message().toStdString();
        EXPECT_EQ(out.key.toStdString(), expected);
    }
    // Both rows must be stored; the apostrophe in the name is passed as a bound parameter.
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM CLIENTES WHERE Nombre = :N"_s, {{u"N"_s, u"O'Hara"_s}}), 2);

    // A table without a first key leaves the key for the user to type.
    company->exec(u"DELETE FROM PROVINCIAS"_s);
    // PROVINCIAS rows carry ID_PAISES, so they are deleted before the countries.
    company->exec(u"DELETE FROM PAISES"_s);
    List paises(company->dm, u"PAISES"_s, u"ID_PAISES"_s);
    ASSERT_OK(paises.c.openFocusedRecord(ListMode::Inserting));
    ASSERT_OK(paises.c.beginInsert());
    EXPECT_TRUE(paises.c.ClientDataSetMaster().findField(u"ID_PAISES"_s)->isNull());
}

TEST_P(Storage, KeyTakenByAnotherWriterIsRenumbered)
{
    List clientes(company->dm, u"CLIENTES"_s, u"ID_CLIENTES"_s, {}, u"001"_s);
    company->exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('009', 'Nueve')"_s);
    ASSERT_OK(clientes.c.openFocusedRecord(ListMode::Inserting));
    ASSERT_OK(clientes.c.beginInsert());
    // The highest stored key is "009", so the next key keeps three digits: "010".
    EXPECT_EQ(clientes.field(u"ID_CLIENTES"_s).toStdString(), "010");
    clientes.set(u"Nombre"_s, u"Mío"_s);
    // Another window saves its own customer under the same key while the editor is open.
    company->exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('010', 'Otro')"_s);
    ApplyOutcome out = clientes.c.applyChanges();
    ASSERT_TRUE(out.ok()) << out.error.message().toStdString();
    // "010" is taken when the record is saved, so the save moves on to "011" and reports that key
    // back.
    EXPECT_EQ(out.key.toStdString(), "011");
    // The other writer's row stays as it was, and only one row holds the edited name.
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_CLIENTES = '010' AND Nombre = 'Otro'"_s), 1);
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM CLIENTES WHERE ID_CLIENTES = '011' AND Nombre = :N"_s,
                             {{u"N"_s, u"Mío"_s}}),
              1);
}

TEST_P(Storage, EditedRecordDeletedMeanwhileEndsTheCommand)
{
    company->exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Uno')"_s);
    List clientes(company->dm, u"CLIENTES"_s, u"ID_CLIENTES"_s, {}, u"001"_s);
    clientes.focused = {{u"ID_CLIENTES"_s, u"001"_s}};
    company->exec(u"DELETE FROM CLIENTES WHERE ID_CLIENTES = '001'"_s);
    // One controller serves all three modes in turn, so each pass also shows that the previous
    // RecordDeleted outcome left it idle and reusable.
    for (ListMode mode : {ListMode::Editing, ListMode::Deleting, ListMode::Copying}) {
        auto opened = clientes.c.openFocusedRecord(mode);
        ASSERT_OK(opened);
        // The focused key still reads "001", but its row was removed after the list was built, so
        // opening reports the deletion instead of an error.
        EXPECT_EQ(*opened, OpenOutcome::RecordDeleted);
        EXPECT_EQ(clientes.c.mode(), ListMode::Idle);
        EXPECT_FALSE(clientes.c.ClientDataSetMaster().active());
    }
}

TEST_P(Storage, ProvincesAreOpenedEditedAndDeletedByBothKeyColumns)
{
    company->exec(u"INSERT INTO PAISES (ID_PAISES, Nombre) VALUES ('XX', 'Prueba')"_s);
    company->exec(u"INSERT INTO PROVINCIAS (ID_PROVINCIAS, ID_PAISES, Nombre) VALUES ('01', 'XX', 'Aveiro')"_s);
    List prov(company->dm, u"PROVINCIAS"_s, u"ID_PROVINCIAS"_s, u"ID_PAISES"_s);
    prov.focused = {{u"ID_PROVINCIAS"_s, u"01"_s}, {u"ID_PAISES"_s, u"XX"_s}};
    ASSERT_OK(prov.c.openFocusedRecord(ListMode::Editing));
    // Both key columns filter the open, so only the XX row is loaded.
    ASSERT_EQ(prov.c.ClientDataSetMaster().recordCount(), 1);
    EXPECT_EQ(prov.field(u"Nombre"_s).toStdString(), "Aveiro");
    ASSERT_OK(prov.c.beginEdit());
    prov.set(u"Nombre"_s, u"Aveiro (distrito)"_s);
    ASSERT_TRUE(prov.c.applyChanges().ok());
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM PROVINCIAS WHERE ID_PROVINCIAS = '01' AND Nombre LIKE 'Aveiro%'"_s), 1);
    // A province with the same first key "01" in country ES must be left unchanged by the edit.
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM PROVINCIAS WHERE ID_PROVINCIAS = '01' AND ID_PAISES = 'ES' "_s
                             u"AND Nombre LIKE 'Araba%'"_s),
              1);

    ASSERT_OK(prov.c.openFocusedRecord(ListMode::Deleting));
    ASSERT_TRUE(prov.c.applyDelete().ok());
    // After the delete, the one remaining row with ID "01" is the ES province, which shows that
    // the delete also matched on ID_PAISES.
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM PROVINCIAS WHERE ID_PROVINCIAS = '01'"_s), 1);
}

#ifdef VELMORA_LISTS_TEST_POSTGRES
// The PostgreSQL build instantiates only the storage cases; the Controller cases below are
// compiled only in the SQLite build.
INSTANTIATE_TEST_SUITE_P(Backends, Storage, ::testing::Values(true), backendName);
#else
INSTANTIATE_TEST_SUITE_P(Backends, Storage, ::testing::Values(false), backendName);


// Fixture for cases that run once on the default company rather than once per backend.
class Controller : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(company.ok); }
    ListCompany company;
};

// Keys "001" and "004" exist, so the copy goes past the gap at "002" and takes "005".
TEST_F(Controller, CopiarGivesTheFocusedRecordANewKeyAndLeavesTheOriginal)
{
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, NIF, Descuento) VALUES ('001', 'Uno', 'B1', 5)"_s);
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('004', 'Cuatro')"_s);
    List clientes(company.dm, u"CLIENTES"_s, u"ID_CLIENTES"_s, {}, u"001"_s);
    clientes.focused = {{u"ID_CLIENTES"_s, u"001"_s}};
    auto opened = clientes.c.openFocusedRecord(ListMode::Copying);
    ASSERT_OK(opened);
    ASSERT_EQ(*opened, OpenOutcome::Opened);
    ASSERT_OK(clientes.c.beginCopy());
    // beginCopy turns the command into an insert of a new row that starts from the focused row's
    // values.
    EXPECT_EQ(clientes.c.mode(), ListMode::Inserting);
    EXPECT_EQ(clientes.field(u"ID_CLIENTES"_s).toStdString(), "005");
    EXPECT_EQ(clientes.field(u"NIF"_s).toStdString(), "B1");
    ApplyOutcome out = clientes.c.applyChanges();
    ASSERT_TRUE(out.ok()) << out.error.message().toStdString();
    // The original row and its copy both carry the NIF and Descuento values.
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM CLIENTES WHERE NIF = 'B1' AND Descuento = 5"_s), 2);
}

TEST_F(Controller, PostErrorIsReportedAndNothingIsStored)
{
    List prov(company.dm, u"PROVINCIAS"_s, u"ID_PROVINCIAS"_s, u"ID_PAISES"_s);
    ASSERT_OK(prov.c.openFocusedRecord(ListMode::Inserting));
    ASSERT_OK(prov.c.beginInsert());
    // ID_PAISES was never set and is now required, so posting the new row fails before anything is
    // written.
    prov.c.ClientDataSetMaster().findField(u"ID_PAISES"_s)->setRequired(true);
    prov.set(u"ID_PROVINCIAS"_s, u"99"_s);
    const int before = company.count(u"SELECT COUNT(*) FROM PROVINCIAS"_s);
    ApplyOutcome out = prov.c.applyChanges();
    EXPECT_EQ(out.failure, ApplyFailure::Post);
    EXPECT_EQ(company.count(u"SELECT COUNT(*) FROM PROVINCIAS"_s), before);
}

TEST_F(Controller, RestrictedUserSeesAndMarksOnlyOwnRecords)
{
    company.exec(u"INSERT INTO GRUPOS (ID_GRUPOS, Nombre) VALUES ('02', 'Ventas')"_s);
    company.exec(u"INSERT INTO GRUPOS_DATOS (ID_GRUPOS, Objeto, SinSolapar) VALUES ('02', 'ActionListClientes', true)"_s);
    // The doubled quote stores the user key as ana's.
    company.exec(u"INSERT INTO USUARIOS (ID_USUARIOS, NIF, Clave, ID_GRUPOS) VALUES ('ana''s', 'ana', 'x', '02')"_s);
    recordset::Query* user = company.dm.query(u"QueryUsuario"_s);
    ASSERT_NE(user, nullptr);
    // The parameter values match the NIF and Clave of the user row inserted above.
    user->setParam(u"N"_s, u"ana"_s);
    user->setParam(u"C"_s, u"x"_s);
    ASSERT_OK(user->open());

    List clientes(company.dm, u"CLIENTES"_s, u"ID_CLIENTES"_s, {}, u"001"_s);
    clientes.c.sActionNameCaller = u"ActionListClientes"_s;
    auto filtered = clientes.c.applyOwnRecordsFilter();
    ASSERT_OK(filtered);
    EXPECT_TRUE(*filtered);
    EXPECT_EQ(clientes.c.sSQL.toStdString(), "SELECT * FROM CLIENTES WHERE IdUsuario = 'ana''s' ");
    EXPECT_OK(company.db().select(clientes.c.sSQL));

    ASSERT_OK(clientes.c.openFocusedRecord(ListMode::Inserting));
    ASSERT_OK(clientes.c.beginInsert());
    // A new record is stamped with the logged-in user's key, unescaped.
    EXPECT_EQ(clientes.field(u"IdUsuario"_s).toStdString(), "ana's");

    // Another list of the same user without a restriction row is not filtered.
    List paises(company.dm, u"PAISES"_s, u"ID_PAISES"_s);
    // No GRUPOS_DATOS row names this action, so applyOwnRecordsFilter succeeds and reports false.
    paises.c.sActionNameCaller = u"ActionListPaises"_s;
    auto notFiltered = paises.c.applyOwnRecordsFilter();
    ASSERT_OK(notFiltered);
    EXPECT_FALSE(*notFiltered);
}

TEST_F(Controller, SearchExtensionAndRecipient)
{
    List clientes(company.dm, u"CLIENTES"_s, u"ID_CLIENTES"_s, {}, u"001"_s);
    // A query with no WHERE already lists every row and comes back unchanged; a filtered one gains
    // an OR on the key, with quotes doubled.
    EXPECT_EQ(clientes.c.sqlShowingNewRecord(clientes.c.sSQL, u"001"_s), clientes.c.sSQL);
    EXPECT_EQ(clientes.c.sqlShowingNewRecord(u"SELECT * FROM CLIENTES WHERE (Nombre LIKE '%x%')"_s, u"O'1"_s).toStdString(),
              "SELECT * FROM CLIENTES WHERE (Nombre LIKE '%x%') OR ID_CLIENTES = 'O''1'");

    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email, Web) VALUES ('001', 'Uno', 'a@b.es', 'c@d.com')"_s);
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email) VALUES ('002', 'Dos', 'sin-arroba.es')"_s);
    clientes.focused = {{u"ID_CLIENTES"_s, u"001"_s}};
    ASSERT_OK(clientes.c.openMasterOnFocused());
    EXPECT_EQ(RecordListController::recipientOf(clientes.c.QMaster()).toStdString(), "c@d.com");
    clientes.focused = {{u"ID_CLIENTES"_s, u"002"_s}};
    ASSERT_OK(clientes.c.openMasterOnFocused());
    EXPECT_EQ(RecordListController::recipientOf(clientes.c.QMaster()).toStdString(), "Email");
}

TEST_F(Controller, ScriptReceivesNotificationsAndFieldChanges)
{
    // The script file is the name passed to loadScript plus ".fs", placed in the company
    // directory.
    QFile f(company.dir.filePath(u"QDBFormListClientes.fs"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("function FormShow(s: String): String;\nbegin\n  Result := 'show:' + s;\nend;\n"
            "function DataChange(s: String): String;\nbegin\n  Result := 'change:' + s;\nend;\n"
            "begin\nend.\n");
    f.close();
    company.exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('001', 'Uno')"_s);
    List clientes(company.dm, u"CLIENTES"_s, u"ID_CLIENTES"_s, {}, u"001"_s);
    // The master dataset is handed to the script host so that its field changes reach the
    // DataChange procedure.
    ASSERT_OK(clientes.c.loadScript(u"QDBFormListClientes"_s, {&clientes.c.ClientDataSetMaster()}));
    ASSERT_NE(clientes.c.qScript(), nullptr);

    ASSERT_OK(clientes.c.forwardNotification({u"FormShow"_s, u"Tabla=CLIENTES, Clave=001"_s}));
    // Procedure results are read back through the data module's vScriptResult.
    EXPECT_EQ(company.dm.vScriptResult.toString().toStdString(), "show:Tabla=CLIENTES, Clave=001");
    // A procedure the script does not have is not an error.
    ASSERT_OK(clientes.c.forwardNotification({u"FormCloseQuery"_s, u"x"_s}));

    clientes.focused = {{u"ID_CLIENTES"_s, u"001"_s}};
    ASSERT_OK(clientes.c.openFocusedRecord(ListMode::Editing));
    ASSERT_OK(clientes.c.beginEdit());
    clientes.set(u"Nombre"_s, u"Otro"_s);
    // Setting a field calls DataChange with the dataset and field names; the test expects the
    // result to end with CR LF.
    EXPECT_EQ(company.dm.vScriptResult.toString().toStdString(),
              "change:DataSet=ClientDataSetMaster, Field=Nombre\r\n");

    // Without the file there is no host.
    List paises(company.dm, u"PAISES"_s, u"ID_PAISES"_s);
    // A missing file still returns success, but the controller then has no script host.
    ASSERT_OK(paises.c.loadScript(u"QDBFormListPaises"_s, {}));
    EXPECT_EQ(paises.c.qScript(), nullptr);
}

#endif
} // namespace
