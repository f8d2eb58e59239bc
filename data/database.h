#pragma once
// The company's one connection. Every statement of the program goes through here
// in the Access dialect; this class translates it for SQLite or PostgreSQL, binds
// named parameters and converts values to and from what each backend stores.

#include "data/result.h"
#include "data/sql/access_translator.h"
#include "data/sql/schema_info.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace velmora {

// Where the company lives. Read from cfg.ini `[Server] ConnectionString`:
//  - Jet style: "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/DB.mdb;..." → SQLite file
//    (a relative Data Source is taken against the data folder);
//  - "Driver=PostgreSQL;Server=host;Port=5432;Database=db;Uid=user;Pwd=secret" → PostgreSQL
//    ("Provider=PostgreSQL" and the keys Host/User ID/User/Password are accepted too).
struct ConnectionSettings {
    sql::Backend backend = sql::Backend::SQLite;
    QString file;  // SQLite: absolute path of the data file
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;

    static Result<ConnectionSettings> parse(const QString& connectionString, const QString& dataFolder);
    static ConnectionSettings sqliteFile(const QString& path);
    // A connection string that parse() reads back to the same settings.
    QString toConnectionString() const;
};

class Database;

// Rolls back unless committed. Nested transactions become savepoints, so a service
// that wants atomicity can open one whether or not its caller already did.
class Transaction {
public:
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();

    Status commit();
    void rollback();
    bool active() const { return m_db != nullptr; }

private:
    friend class Database;
    Transaction(Database* db, int depth, Status started);
    Database* m_db = nullptr;
    int m_depth = 0;
    Status m_started;
};

class Database {
public:
    static Result<std::unique_ptr<Database>> open(const ConnectionSettings& settings);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sql::Backend backend() const { return m_settings.backend; }
    const ConnectionSettings& settings() const { return m_settings; }
    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }

    // Tables and columns as they are now; refreshed by itself after schema changes.
    const sql::SchemaInfo& schema() const;
    void invalidateSchema();

    sql::TranslatedStatement translate(const QString& accessSql, const sql::TranslateOptions& options = {}) const;

    // A statement that returns rows; the query is positioned before the first row.
    Result<QSqlQuery> select(const QString& accessSql, const QVariantMap& params = {});
    // A statement without rows; the number of rows it touched (0 for schema statements).
    Result<int> execute(const QString& accessSql, const QVariantMap& params = {},
                        const sql::TranslateOptions& options = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    Result<QVariant> scalar(const QString& accessSql, const QVariantMap& params = {});
    // Either kind, already translated. Parameters are looked up by name, ignoring case.
    Result<QSqlQuery> run(const sql::TranslatedStatement& statement, const QVariantMap& params = {});

    Transaction transaction();
    int transactionDepth() const { return m_depth; }

    // Values as the backend stores them: dates as "yyyy-MM-dd hh:mm:ss" text on SQLite,
    // booleans as 0/1 on both.
    QVariant toStorage(const QVariant& value) const;
    // And back, typed by the column's Access type (a date read from SQLite text, a Yes/No as bool).
    static QVariant fromStorage(const QVariant& stored, sql::ColumnKind kind);

    // Human-readable text of the last error of a query, for Error::detail.
    static QString errorText(const QSqlQuery& query);

private:
    friend class Transaction;
    Database() = default;
    Status beginLevel();
    Status commitLevel();
    void rollbackLevel();

    ConnectionSettings m_settings;
    QString m_name;
    int m_depth = 0;
    mutable std::unique_ptr<sql::SchemaInfo> m_schema;
};

} // namespace velmora
