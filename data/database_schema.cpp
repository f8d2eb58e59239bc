#include "data/database_schema.h"

#include "data/sql/column_types.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace velmora {

using sql::ColumnInfo;

DatabaseSchema::DatabaseSchema(const QSqlDatabase& db, sql::Backend backend)
{
    if (backend == sql::Backend::SQLite)
        loadSqlite(db);
    else
        loadPostgres(db);
    for (const QString& t : std::as_const(m_tables))
        m_byFolded.insert(t.toCaseFolded(), t);
}

void DatabaseSchema::loadSqlite(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        return;
    while (q.next())
        m_tables << q.value(0).toString();
    for (const QString& t : std::as_const(m_tables)) {
        QSqlQuery c(db);
        c.setForwardOnly(true);
        QString quoted = t;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!c.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted)))
            continue;
        QList<ColumnInfo> cols;
        while (c.next()) {
            ColumnInfo ci;
            ci.name = c.value(1).toString();
            const QString declared = c.value(2).toString();
            ci.notNull = c.value(3).toInt() != 0;
            ci.primaryKey = c.value(5).toInt() != 0;
            ci.kind = sql::kindFromDeclaredType(declared, sql::Backend::SQLite, ci.primaryKey, QString(), &ci.size);
            cols << ci;
        }
        m_columns.insert(t, cols);
    }
    QSqlQuery i(db);
    i.setForwardOnly(true);
    if (i.exec(QStringLiteral("SELECT tbl_name, name FROM sqlite_master WHERE type = 'index'")))
        while (i.next())
            m_indexes[i.value(0).toString()] << i.value(1).toString();
}

void DatabaseSchema::loadPostgres(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // format_type() names domains and sizes as they were declared ("character varying(50)").
    if (!q.exec(QStringLiteral(
            "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            "  pg_get_expr(d.adbin, d.adrelid), "
            "  EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary "
            "          AND a.attnum = ANY(i.indkey)) "
            "FROM pg_attribute a "
            "JOIN pg_class c ON c.oid = a.attrelid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace "
            "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
            "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'v', 'p') "
            "  AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY c.oid, a.attnum")))
        return;
    while (q.next()) {
        const QString table = q.value(0).toString();
        if (!m_columns.contains(table))
            m_tables << table;
        ColumnInfo ci;
        ci.name = q.value(1).toString();
        ci.notNull = q.value(3).toBool();
        ci.primaryKey = q.value(5).toBool();
        ci.kind = sql::kindFromDeclaredType(q.value(2).toString(), sql::Backend::PostgreSQL, ci.primaryKey,
                                            q.value(4).toString(), &ci.size);
        m_columns[table] << ci;
    }
    QSqlQuery i(db);
    i.setForwardOnly(true);
    if (i.exec(QStringLiteral("SELECT tablename, indexname FROM pg_indexes WHERE schemaname = current_schema()")))
        while (i.next())
            m_indexes[i.value(0).toString()] << i.value(1).toString();
}

QString DatabaseSchema::tableName(const QString& anyCase) const
{
    return m_byFolded.value(anyCase.toCaseFolded());
}

QList<ColumnInfo> DatabaseSchema::columns(const QString& table) const
{
    auto it = m_columns.constFind(table);
    if (it != m_columns.constEnd())
        return *it;
    const QString exact = tableName(table);
    return exact.isEmpty() ? QList<ColumnInfo>{} : m_columns.value(exact);
}

QStringList DatabaseSchema::tables() const { return m_tables; }

QStringList DatabaseSchema::indexes(const QString& table) const
{
    auto it = m_indexes.constFind(table);
    return it != m_indexes.constEnd() ? *it : m_indexes.value(tableName(table));
}

} // namespace velmora
