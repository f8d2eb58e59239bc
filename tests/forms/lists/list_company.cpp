/*
 * Builds a throwaway company for the tests. With `postgres` it connects through the
 * VELMORA_TEST_PG connection string and works in a new, randomly named schema that is put first on
 * the search path; otherwise it creates DB.mdb in the temporary folder and opens it. Both kinds
 * then get the built-in schema steps, optional demo data, the configuration query and lookup
 * lists, and translations when an idioma file can be made. `ok` becomes true only after every
 * required step has passed. A missing variable leaves it false with `skipReason`, and any other
 * failure adds a test failure; the destructor drops the Postgres schema again.
 */
#include "list_company.h"

#include "data/schema/builtin_steps.h"
#include "data/schema/demo_data.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"

#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace velmora::test {

ListCompany::ListCompany(bool postgres, bool demo)
{
    // Set before connecting, because the SQLite branch creates DB.mdb inside this folder and then
    // opens it by the bare file name.
    dm.sPath = dir.path();
    if (postgres) {
        const QString cs = qEnvironmentVariable("VELMORA_TEST_PG");
        if (cs.isEmpty()) {
            skipReason = QStringLiteral("VELMORA_TEST_PG is not set");
            return;
        }
        Status s = dm.openConnection(cs);
        if (!s.ok()) {
            ADD_FAILURE() << s.error().message().toStdString();
            return;
        }
        // "t_" plus 16 hex digits of a new UUID gives a valid unquoted identifier that differs for
        // each instance, so runs that share one server keep their tables apart.
        pgSchema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        QSqlQuery q(db().connection());
        q.exec(QStringLiteral("CREATE SCHEMA %1").arg(pgSchema));
        // Unqualified table names now resolve in the new schema first and in public after it.
        q.exec(QStringLiteral("SET search_path TO %1, public").arg(pgSchema));
        db().invalidateSchema();
    } else {
        if (!ensureDatabaseFile(dir.filePath(QStringLiteral("DB.mdb"))).ok() ||
            !dm.openConnection(QStringLiteral("Data Source=DB.mdb")).ok()) {
            ADD_FAILURE() << "cannot open the SQLite company";
            return;
        }
    }
    auto up = applyUpgradeRows(db(), builtinVersionSteps());
    if (!up.ok()) {
        ADD_FAILURE() << up.error().message().toStdString();
        return;
    }
    if (demo) {
        Status s = insertDemoData(db(), QDate(2026, 6, 15));
        if (!s.ok()) {
            ADD_FAILURE() << s.error().message().toStdString();
            return;
        }
    }
    if (!dm.QueryConfiguracion().open(db()).ok() || !dm.openLookupQueries().ok()) {
        ADD_FAILURE() << "configuration or lookup lists";
        return;
    }
    // Translations are optional: if the idioma file cannot be made, or opening it fails, `ok`
    // still becomes true.
    if (ensureIdiomaFile(dir.path()).ok())
        (void)dm.openTranslations(dir.filePath(QStringLiteral("idioma.mdb")));
    ok = true;
}

ListCompany::~ListCompany()
{
    // Acts only for a Postgres company that is still connected. The search path goes back to
    // public before CASCADE drops the schema together with every table in it.
    if (!pgSchema.isEmpty() && dm.connection()) {
        QSqlQuery q(db().connection());
        q.exec(QStringLiteral("SET search_path TO public"));
        q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(pgSchema));
    }
}

void ListCompany::exec(const QString& sql, const QVariantMap& params)
{
    auto r = db().execute(sql, params);
    // Uses EXPECT rather than ASSERT, so the test carries on. The failure message names both the
    // statement and the database error.
    EXPECT_TRUE(r.ok()) << sql.toStdString() << ": " << (r.ok() ? "" : r.error().message().toStdString());
}

int ListCompany::count(const QString& sql, const QVariantMap& params)
{
    auto r = db().scalar(sql, params);
    EXPECT_TRUE(r.ok()) << sql.toStdString();
    // Returns -1 on failure, which no COUNT(*) can produce, so a failed query never passes as an
    // expected count.
    return r.ok() ? r->toInt() : -1;
}

} // namespace velmora::test
