// Queries of the data module: statements with parameters, a detail that follows its
// master, typed values and the shared lookups of a new company.

#include "data/data_module.h"
#include "data/schema/builtin_steps.h"
#include "data/services/company_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using recordset::Field;
using recordset::Query;

namespace {

// Company builds a new company in a temporary folder: it creates DB.mdb, connects the data module
// to it and runs every built-in version step, so the tables the tests read below exist.
struct Company {
    QTemporaryDir dir;
    DataModuleMain dm;
    Company()
    {
        dm.sPath = dir.path();
        const QString file = dir.filePath(QStringLiteral("DB.mdb"));
        EXPECT_TRUE(ensureDatabaseFile(file).ok());
        // The connection string names only DB.mdb, the file just created in the folder given to
        // sPath above.
        EXPECT_TRUE(dm.openConnection(QStringLiteral("Data Source=DB.mdb")).ok());
        auto r = applyUpgradeRows(*dm.connection(), builtinVersionSteps());
        EXPECT_TRUE(r.ok()) << (r.ok() ? std::string() : r.error().message().toStdString());
    }
};

} // namespace

TEST(Query, SharedLookupsOpenAndProvincesFollowTheCountry)
{
    Company c;
    // The lookups must be opened before the named queries below can return them.
    ASSERT_TRUE(c.dm.openLookupQueries().ok());
    Query* paises = c.dm.query(QStringLiteral("QueryPaises"));
    Query* provincias = c.dm.query(QStringLiteral("QueryProvincias"));
    ASSERT_TRUE(paises && provincias);
    EXPECT_GT(paises->recordCount(), 200);
    // Moving QueryPaises to ES leaves 52 rows in QueryProvincias, and moving it to FR leaves none,
    // so the provinces follow whichever country is current.
    ASSERT_TRUE(paises->locate(QStringLiteral("ID_PAISES"), QStringLiteral("ES")).valueOr(false));
    EXPECT_EQ(provincias->recordCount(), 52);
    ASSERT_TRUE(paises->locate(QStringLiteral("ID_PAISES"), QStringLiteral("FR")).valueOr(false));
    EXPECT_EQ(provincias->recordCount(), 0);
    // Queries are found by name regardless of case, and each keeps its own object name. An unknown
    // name gives nullptr, not an error.
    EXPECT_EQ(c.dm.query(QStringLiteral("qr1"))->objectName(), QStringLiteral("QR1"));
    EXPECT_EQ(c.dm.query(QStringLiteral("NoSuchQuery")), nullptr);
}

TEST(Query, ParametersTypesAndExecSQL)
{
    Company c;
    Query* q = nullptr;
    QObject owner;
    // With a null pointer, SetQuery creates the query under owner. A second call with the same
    // pointer reuses it.
    c.dm.SetQuery(q, QStringLiteral("INSERT INTO FORMAS_PAGO (ID_FORMAS_PAGO, Nombre) VALUES (:ID, :N)"), nullptr, &owner);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->parent(), &owner);
    // Parameters are matched without regard to case and with or without the leading colon, so "id"
    // fills :ID. The apostrophes in the name are bound as a value, not written into the SQL.
    q->setParam(QStringLiteral("id"), QStringLiteral("99"));
    q->setParam(QStringLiteral(":N"), QStringLiteral("Pagaré d'Ávila"));
    auto n = q->execSQL();
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(*n, 1);

    Query* again = q;
    c.dm.SetQuery(again, QStringLiteral("SELECT * FROM FORMAS_PAGO WHERE ID_FORMAS_PAGO = :ID"), nullptr, &owner);
    EXPECT_EQ(again, q); // reused, not made twice
    ASSERT_TRUE(q->open().ok());
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Nombre")).value()->asString(), QStringLiteral("Pagaré d'Ávila"));
    EXPECT_FALSE(q->applyUpdates().ok()); // read-only without an update table

    Query* conf = c.dm.query(QStringLiteral("Query"));
    // "Query" is a shared query, so its SQL is replaced before it is opened.
    conf->setSql(QStringLiteral("SELECT * FROM configuracion"));
    ASSERT_TRUE(conf->open().ok());
    Field* vista = conf->findField(QStringLiteral("NoVistaPrevia"));
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->value().typeId(), QMetaType::Bool); // typed by the table it reads
}
