/*
 * Creates the company that velmora-cli tests run against, by running the CLI's init command into a
 * temporary folder and reading back the connection string it wrote to cfg.ini. runCli starts the
 * VELMORA_CLI executable, waits up to five minutes, records a test failure on a nonzero exit and
 * returns the trimmed standard output. In the PostgreSQL build the constructor first creates a
 * database with a name of its own through a short-lived admin connection and passes it to init.
 * The destructor drops that database with the same admin settings.
 */
#include "tests/documents/cli_company.h"

#include "data/services/ini_file.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace velmora::test {

namespace {

const QString kAdminConnection = QStringLiteral("cli-company-admin");

// Runs one statement on the server's administration database (outside any transaction,
// as CREATE DATABASE wants).
bool administer(const ConnectionSettings& server, const QString& statement)
{
    bool done = false;
    {
        // The handle lives in an inner scope so it is destroyed before removeDatabase, which Qt
        // expects so that the named connection is no longer in use when removed.
        QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kAdminConnection);
        a.setHostName(server.host);
        a.setPort(server.port);
        a.setDatabaseName(server.database);
        a.setUserName(server.user);
        a.setPassword(server.password);
        done = a.open() && QSqlQuery(a).exec(statement);
        a.close();
    }
    QSqlDatabase::removeDatabase(kAdminConnection);
    return done;
}

} // namespace

QString runCli(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(VELMORA_CLI), args);
    p.waitForFinished(300000);
    EXPECT_EQ(p.exitCode(), 0) << args.join(QLatin1Char(' ')).toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

CliCompany::CliCompany()
{
    dir = tmp.filePath(QStringLiteral("empresa"));
    QStringList init{QStringLiteral("init"), dir};
#ifdef VELMORA_DOCUMENTS_TEST_POSTGRES
    const QString server = qEnvironmentVariable("VELMORA_TEST_PG");
    if (server.isEmpty()) {
        skipReason = QStringLiteral("VELMORA_TEST_PG is not set");
        return;
    }
    auto settings = ConnectionSettings::parse(server, QDir::tempPath());
    if (!settings) {
        ADD_FAILURE() << settings.error().message().toStdString();
        return;
    }
    m_admin = *settings;
    // Twelve hex characters of a UUID give each run a database of its own; the name goes into SQL
    // unquoted, so it stays to lowercase letters and digits.
    const QString name = QStringLiteral("velmora_cli_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (!administer(m_admin, QStringLiteral("CREATE DATABASE ") + name)) {
        ADD_FAILURE() << "cannot create the database " << name.toStdString();
        return;
    }
    // Set only once creation succeeded, so the destructor drops only a database this object made.
    m_database = name;
    ConnectionSettings own = *settings;
    own.database = name;
    init << QStringLiteral("--connection") << own.toConnectionString();
#endif
    // init prints the folder it made; any other output leaves ok false, and
    // VELMORA_REQUIRE_CLI_COMPANY then fails the test.
    if (runCli(init) != dir)
        return;
    connection = IniFile::load(QDir(dir).filePath(QStringLiteral("cfg.ini")))
                     .value(QStringLiteral("Server"), QStringLiteral("ConnectionString"));
    ok = true;
}

CliCompany::~CliCompany()
{
    if (!m_database.isEmpty())
        administer(m_admin, QStringLiteral("DROP DATABASE ") + m_database);
}

std::unique_ptr<Database> CliCompany::open() const
{
    // Parsed relative to the company folder, so a relative SQLite path resolves there; a parse or
    // open failure gives null instead of failing the test.
    auto settings = ConnectionSettings::parse(connection, dir);
    if (!settings)
        return nullptr;
    auto db = Database::open(*settings);
    return db ? std::move(db).value() : nullptr;
}

} // namespace velmora::test
