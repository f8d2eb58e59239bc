#include "data/database_schema.h"

#include "data/sql/type_mapping.h"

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
    if (!q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type IN ('table','view') "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        return;
    QHash<QString, bool> autoIncrement;
    while (q.next()) {
        m_tables << q.value(0).toString();
        autoIncrement.insert(q.value(0).toString(),
                             q.value(1).toString().contains(QStringLiteral("AUTOINCREMENT"), Qt::CaseInsensitive));
    }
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
            ci.kind = sql::kindFromDeclaredType(declared, sql::Backend::SQLite, &ci.size);
            ci.notNull = c.value(3).toInt() != 0;
            ci.primaryKey = c.value(5).toInt() != 0;
            // A counter is declared INTEGER PRIMARY KEY AUTOINCREMENT; the catalogue says INTEGER.
            if (ci.primaryKey && ci.kind == sql::ColumnKind::Integer && autoIncrement.value(t))
                ci.kind = sql::ColumnKind::Counter;
            cols << ci;
        }
        m_columns.insert(t, cols);
    }
}

void DatabaseSchema::loadPostgres(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Tables of the schemas on the search path, first schema wins.
    if (!q.exec(QStringLiteral(
            "SELECT c.table_name, c.column_name, c.data_type, c.character_maximum_length, "
            "c.is_nullable, c.column_default, "
            "EXISTS (SELECT 1 FROM information_schema.table_constraints tc "
            "  JOIN information_schema.key_column_usage k ON k.constraint_name = tc.constraint_name "
            "   AND k.table_schema = tc.table_schema AND k.table_name = tc.table_name "
            "  WHERE tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = c.table_schema "
            "   AND tc.table_name = c.table_name AND k.column_name = c.column_name) AS pk "
            "FROM information_schema.columns c "
            "JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
            "WHERE c.table_schema = current_schema() "
            "ORDER BY c.table_name, c.ordinal_position")))
        return;
    while (q.next()) {
        const QString table = q.value(0).toString();
        if (!m_columns.contains(table))
            m_tables << table;
        ColumnInfo ci;
        ci.name = q.value(1).toString();
        QString declared = q.value(2).toString();
        if (!q.value(3).isNull())
            declared += QStringLiteral("(%1)").arg(q.value(3).toInt());
        if (q.value(5).toString().startsWith(QStringLiteral("nextval(")))
            declared = QStringLiteral("serial");
        ci.kind = sql::kindFromDeclaredType(declared, sql::Backend::PostgreSQL, &ci.size);
        ci.notNull = q.value(4).toString() == QStringLiteral("NO");
        ci.primaryKey = q.value(6).toBool();
        m_columns[table] << ci;
    }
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

} // namespace velmora
