/*
 * Builds the database-backed company that the document session tests use and gives them small
 * helpers to run SQL on it. The constructor runs a fixed order of steps: connect (a fresh SQLite
 * file, or a randomly named PostgreSQL schema put first on the search path), apply the built-in
 * upgrade steps, open the configuration and lookup lists, install the document script, create a
 * script environment holding the data module, then optionally insert demo data. Any failing step
 * records a test failure and returns with ok still false. The destructor drops the PostgreSQL
 * schema if one was made.
 */
#include "tests/documents/document_company.h"

#include "data/schema/builtin_steps.h"
#include "data/schema/demo_data.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"
#include "documents/demo_documents.h"
#include "documents/document_script_file.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"

#include <QSqlQuery>
#include <QUuid>

#include <cmath>

#include <gtest/gtest.h>

namespace velmora::test {

DocumentCompany::DocumentCompany(Demo demo)
{
    dm.sPath = dir.path();
#ifdef VELMORA_DOCUMENTS_TEST_POSTGRES
    const QString cs = qEnvironmentVariable("VELMORA_TEST_PG");
    if (cs.isEmpty()) {
        skipReason = QStringLiteral("VELMORA_TEST_PG is not set");
        return;
    }
    if (Status s = dm.openConnection(cs); !s) {
        ADD_FAILURE() << s.error().message().toStdString();
        return;
    }
    // Hex UUID characters keep the schema name a valid unquoted identifier; with it first on the
    // search path, every table the upgrade steps create lands in it.
    pgSchema = QStringLiteral("d_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    QSqlQuery q(db().connection());
    q.exec(QStringLiteral("CREATE SCHEMA %1").arg(pgSchema));
    q.exec(QStringLiteral("SET search_path TO %1, public").arg(pgSchema));
    db().invalidateSchema();
#else
    if (!ensureDatabaseFile(dir.filePath(QStringLiteral("DB.mdb"))).ok() ||
        !dm.openConnection(QStringLiteral("Data Source=DB.mdb")).ok()) {
        ADD_FAILURE() << "cannot open the SQLite company";
        return;
    }
#endif
    if (auto up = applyUpgradeRows(db(), builtinVersionSteps()); !up) {
        ADD_FAILURE() << up.error().message().toStdString();
        return;
    }
    if (!dm.QueryConfiguracion().open(db()).ok() || !dm.openLookupQueries().ok()) {
        ADD_FAILURE() << "configuration or lookup lists";
        return;
    }
    if (!documents::ensureDocumentScript(dir.path()).ok()) {
        ADD_FAILURE() << "f.fs";
        return;
    }
    // Made after f.fs is in place and before the demo data, because documents::insertDemoData and
    // every session from session() use this environment.
    env = script::TQScript::newEnvironment();
    script::registerDataModule(env, dm);
    // With Demo::None nothing is assigned, and the default Status must pass the check below for
    // plain companies to be usable.
    Status filled;
    if (demo == Demo::Direct)
        filled = insertDemoData(db(), kDocumentsToday);
    else if (demo == Demo::ThroughSessions)
        filled = documents::insertDemoData(dm, kDocumentsToday, env);
    if (!filled) {
        ADD_FAILURE() << filled.error().message().toStdString();
        return;
    }
    ok = true;
}

DocumentCompany::~DocumentCompany()
{
    // Switches back to public first so the schema being dropped is not on the search path; skipped
    // when no schema was made or the connection is gone.
    if (!pgSchema.isEmpty() && dm.connection()) {
        QSqlQuery q(db().connection());
        q.exec(QStringLiteral("SET search_path TO public"));
        q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(pgSchema));
    }
}

std::unique_ptr<documents::DocumentSession> DocumentCompany::session(documents::DocumentKind kind)
{
    auto s = std::make_unique<documents::DocumentSession>(dm, kind);
    s->setToday(kDocumentsToday);
    // A failed script load is recorded but the session is still returned, so a test can go on and
    // report its own expectations.
    Status loaded = s->loadScript(env);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? std::string() : loaded.error().message().toStdString());
    EXPECT_TRUE(s->hasScript());
    return s;
}

void DocumentCompany::exec(const QString& sql, const QVariantMap& params)
{
    auto r = db().execute(sql, params);
    EXPECT_TRUE(r.ok()) << sql.toStdString() << ": " << (r.ok() ? "" : r.error().message().toStdString());
}

QVariant DocumentCompany::scalar(const QString& sql, const QVariantMap& params)
{
    auto r = db().scalar(sql, params);
    EXPECT_TRUE(r.ok()) << sql.toStdString() << ": " << (r.ok() ? "" : r.error().message().toStdString());
    // A failed query gives an invalid QVariant, which converts to 0 or empty in the callers'
    // checks.
    return r.ok() ? *r : QVariant();
}

qint64 DocumentCompany::cents(const QString& sql, const QVariantMap& params)
{
    // Rounded to whole cents so stored doubles compare exactly, e.g. 120.98 read back as 120.97999
    // gives 12098.
    return std::llround(scalar(sql, params).toDouble() * 100);
}

void DocumentCompany::configure(const QString& column, const QVariant& value)
{
    // Posted through the open configuration query, so both the table and the copy in memory change
    // before the next session is made.
    Status s = dm.QueryConfiguracion().post({{column, value}});
    EXPECT_TRUE(s.ok()) << column.toStdString();
}

} // namespace velmora::test
