/*
 * Builds the storage-test databases: an SQLite file in a temporary folder, or the VELMORA_TEST_PG
 * server in a random new schema dropped on destruction; any failure leaves db null.
 */
#include "tests/support/temp_company.h"

#include "data/services/company_files.h"

#include <QSqlQuery>
#include <QUuid>

namespace velmora::test {

SqliteFixture::SqliteFixture()
{
    const QString file = dir.filePath(QStringLiteral("DB.mdb"));
    if (!ensureDatabaseFile(file))
        return;
    auto opened = Database::open(ConnectionSettings::sqliteFile(file));
    if (opened)
        db = std::move(opened).value();
}

PostgresFixture::PostgresFixture()
{
    const QString cs = qEnvironmentVariable("VELMORA_TEST_PG");
    if (cs.isEmpty())
        return;
    auto settings = ConnectionSettings::parse(cs, QString());
    if (!settings)
        return;
    auto opened = Database::open(*settings);
    if (!opened)
        return;
    db = std::move(opened).value();
    // Id128 yields hex digits without braces or hyphens, so t_ plus the first 16 makes a plain
    // identifier.
    schemaName = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    QSqlQuery q(db->connection());
    q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schemaName));
    // Unqualified names now resolve to the new schema first.
    q.exec(QStringLiteral("SET search_path TO %1, public").arg(schemaName));
    db->invalidateSchema();
}

PostgresFixture::~PostgresFixture()
{
    // Nothing to drop when the connection never opened.
    if (!db)
        return;
    QSqlQuery q(db->connection());
    q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schemaName));
}

Database* EitherBackend::open(const std::string& backend)
{
    // Any name other than postgres falls back to SQLite.
    if (backend == "postgres") {
        postgres = std::make_unique<PostgresFixture>();
        return postgres->db.get();
    }
    sqlite = std::make_unique<SqliteFixture>();
    return sqlite->db.get();
}

} // namespace velmora::test
