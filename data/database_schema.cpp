/*
 * Reads the live catalog of a SQLite or PostgreSQL connection once, at construction, into table
 * names, their columns with kinds derived from the declared types, index names per table and, on
 * SQLite only, the columns of each usable search index. The constructor runs one backend loader
 * and then builds a case-folded name map. Each lookup tries the exact table name first and falls
 * back to that map, so callers may pass any case. A failed catalog query leaves the matching lists
 * empty instead of reporting an error.
 */
#include "data/database_schema.h"

#include "data/sql/column_types.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace velmora {

using sql::ColumnInfo;

DatabaseSchema::DatabaseSchema(const QSqlDatabase& db, sql::Backend backend)
{
    // Any backend other than SQLite is read as PostgreSQL.
    if (backend == sql::Backend::SQLite)
        loadSqlite(db);
    else
        loadPostgres(db);
    // Built after loading so both loaders share it. When two tables differ only in case, the later
    // one in m_tables takes the folded key.
    for (const QString& t : std::as_const(m_tables))
        m_byFolded.insert(t.toCaseFolded(), t);
}

void DatabaseSchema::loadSqlite(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The search indexes (an FTS5 table and its shadow tables per listed table) are
    // the database's own structures: kept apart from the tables users and scripts see.
    if (!q.exec(QStringLiteral("SELECT name, type, sql FROM sqlite_master WHERE type IN ('table','view','trigger') "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        return;
    const QString prefix = QString::fromLatin1(sql::kSearchIndexPrefix);
    QStringList searchTables;
    QSet<QString> triggers;
    while (q.next()) {
        const QString name = q.value(0).toString();
        const QString type = q.value(1).toString();
        // Triggers are gathered only to check search indexes. Names with the prefix never become
        // user tables; of those, only the virtual table counts as an index, so its shadow tables
        // are dropped.
        if (type == QLatin1String("trigger"))
            triggers.insert(name.toCaseFolded());
        else if (!name.startsWith(prefix, Qt::CaseInsensitive))
            m_tables << name;
        else if (q.value(2).toString().startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive))
            searchTables << name;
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
            ci.notNull = c.value(3).toInt() != 0;
            // table_info gives the key position in column 5, which is nonzero for every key
            // column. No default expression is read here, so an empty one is passed.
            ci.primaryKey = c.value(5).toInt() != 0;
            ci.kind = sql::kindFromDeclaredType(declared, sql::Backend::SQLite, ci.primaryKey, QString(), &ci.size);
            cols << ci;
        }
        m_columns.insert(t, cols);
    }
    QSqlQuery i(db);
    i.setForwardOnly(true);
    // Keyed by the table name as stored, so indexes() relies on the same exact-then-folded lookup.
    if (i.exec(QStringLiteral("SELECT tbl_name, name FROM sqlite_master WHERE type = 'index'")))
        while (i.next())
            m_indexes[i.value(0).toString()] << i.value(1).toString();

    // An index counts only while the three triggers that keep it current are there:
    // without them it would miss rows, and a search through it would too.
    QHash<QString, QString> byFolded;
    for (const QString& t : std::as_const(m_tables))
        byFolded.insert(t.toCaseFolded(), t);
    for (const QString& fts : std::as_const(searchTables)) {
        // The table name is what follows the prefix, matched ignoring case. An index whose table
        // no longer exists is skipped.
        const QString table = byFolded.value(fts.mid(prefix.size()).toCaseFolded());
        if (table.isEmpty())
            continue;
        bool kept = true;
        // Each trigger must be named after the index plus one of these suffixes, compared
        // case-folded.
        for (const char* suffix : {"_ai", "_ad", "_au"})
            kept = kept && triggers.contains((fts + QLatin1String(suffix)).toCaseFolded());
        if (!kept)
            continue;
        QSqlQuery c(db);
        c.setForwardOnly(true);
        QStringList cols;
        if (c.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(fts)))
            while (c.next())
                cols << c.value(1).toString();
        // The FTS table's own columns are the searchable ones; when it reports none, the table
        // gets no entry.
        if (!cols.isEmpty())
            m_searchColumns.insert(table, cols);
    }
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
        // A table is appended on its first row only, which works because its rows arrive
        // contiguously.
        if (!m_columns.contains(table))
            m_tables << table;
        ColumnInfo ci;
        ci.name = q.value(1).toString();
        ci.notNull = q.value(3).toBool();
        ci.primaryKey = q.value(5).toBool();
        // Column 4 is the default expression, or empty when there is none; it is passed so the
        // kind can depend on it.
        ci.kind = sql::kindFromDeclaredType(q.value(2).toString(), sql::Backend::PostgreSQL, ci.primaryKey,
                                            q.value(4).toString(), &ci.size);
        m_columns[table] << ci;
    }
    QSqlQuery i(db);
    i.setForwardOnly(true);
    // Search-index columns are never loaded for PostgreSQL, so searchIndexColumns() returns an
    // empty list there.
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
    // An unknown name in any case yields an empty list.
    return exact.isEmpty() ? QList<ColumnInfo>{} : m_columns.value(exact);
}

QStringList DatabaseSchema::tables() const { return m_tables; }

QStringList DatabaseSchema::searchIndexColumns(const QString& table) const
{
    auto it = m_searchColumns.constFind(table);
    return it != m_searchColumns.constEnd() ? *it : m_searchColumns.value(tableName(table));
}

QStringList DatabaseSchema::indexes(const QString& table) const
{
    auto it = m_indexes.constFind(table);
    return it != m_indexes.constEnd() ? *it : m_indexes.value(tableName(table));
}

} // namespace velmora
