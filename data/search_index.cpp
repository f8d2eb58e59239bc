/*
 * Builds, drops and checks a per-table text search index over the text columns: on SQLite an
 * external-content FTS5 trigram table kept in step by insert, delete and update triggers, on
 * PostgreSQL one GIN trigram index per column through the pg_trgm extension. createSearchIndex
 * takes its columns from searchableColumns and does its work in one transaction, and
 * searchIndexIsCurrent compares the columns indexed with those wanted. Servers where pg_trgm could
 * not be had are kept in a mutex-guarded set shared by every connection, so the attempt and its
 * warning happen once per server. trigramSegments cuts a LIKE pattern into the runs a trigram
 * index can look up.
 */
#include "data/search_index.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/sql/sql_emitter.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QtGlobal>

namespace velmora {

using sql::Backend;

namespace {

// Code points below this are folded alike by the index's tokenizer and by our LIKE (all
// of Latin, which is what the program's data is written in); letters beyond may have
// gained a case partner after the tokenizer's Unicode tables were made.
constexpr char32_t kFoldedAlike = 0x0250;

// Only names that need no escaping and are not FTS5's own column names are indexed: "Nombre"
// passes, while "rank", "ROWID" and "2col" do not.
bool plainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // FTS5 keeps these two names for itself.
    return plain.match(name).hasMatch() && name.compare(QLatin1String("rank"), Qt::CaseInsensitive) != 0
           && name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0;
}

// Identifier quoting with embedded quotes doubled: a"b becomes "a""b".
QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Statements built here are run as they stand, marked as schema changes, and the run's error is
// passed back unchanged.
Status runRaw(Database& db, const QString& statement)
{
    sql::TranslatedStatement st;
    st.sql = statement;
    st.isSchemaChange = true;
    Result<QSqlQuery> r = db.run(st, {});
    if (!r)
        return r.error();
    return Status::success();
}

// The FTS5 table of a table is the shared search-index prefix followed by the table's name.
QString ftsName(const QString& table) { return QString::fromLatin1(sql::kSearchIndexPrefix) + table; }

// Built through sql::storedIndexName so the name matches the index names that the schema reports
// for PostgreSQL.
QString pgIndexName(const QString& table, const QString& column)
{
    return sql::storedIndexName(table, QStringLiteral("vel_trgm_") + column, Backend::PostgreSQL);
}

// Connections (by server and database) on which pg_trgm could not be had: searches
// there read the table, and the attempt is not repeated at every search.
QSet<QString>& pgTrgmMissing()
{
    // One set for the whole process, read and written only while pgTrgmMutex is held.
    static QSet<QString> missing;
    return missing;
}
QMutex& pgTrgmMutex()
{
    static QMutex m;
    return m;
}
// host:port/database, so two connections to the same database share one entry.
QString serverKey(const Database& db)
{
    const ConnectionSettings& s = db.settings();
    return s.host + QLatin1Char(':') + QString::number(s.port) + QLatin1Char('/') + s.database;
}

// The schema that holds pg_trgm, creating the extension when the user may; empty when
// it cannot be had. Each attempt runs in a savepoint, so a refusal leaves the caller's
// transaction usable.
QString pgTrgmSchema(Database& db)
{
    // Empty when the extension is not installed or the query fails.
    auto installedIn = [&db]() -> QString {
        sql::TranslatedStatement st;
        st.sql = QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n "
                                "ON n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'");
        st.returnsRows = true;
        auto r = db.run(st, {});
        return r && r->next() ? r->value(0).toString() : QString();
    };
    QString schema = installedIn();
    if (!schema.isEmpty())
        return schema;
    {
        // The cache is read only after the lookup fails, so an extension installed later is still
        // found.
        QMutexLocker lock(&pgTrgmMutex());
        if (pgTrgmMissing().contains(serverKey(db)))
            return {};
    }
    // In "public" first: a schema of its own would take the extension with it when
    // dropped, and every index that uses it.
    QString detail;
    // Each attempt runs in its own transaction, and the loop stops at the first one that commits;
    // detail keeps the error of the last failed statement for the warning.
    for (const QString& statement : {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm WITH SCHEMA public"),
                                     QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")}) {
        Transaction tx = db.transaction();
        Status made = runRaw(db, statement);
        if (made && tx.commit())
            break;
        if (!made)
            detail = made.error().detail;
        tx.rollback();
    }
    // Asked again rather than trusting the commits, so the answer is whatever the catalog now
    // holds.
    schema = installedIn();
    if (schema.isEmpty()) {
        QMutexLocker lock(&pgTrgmMutex());
        // Checked again under the lock so two threads that fail together print one warning.
        if (!pgTrgmMissing().contains(serverKey(db))) {
            pgTrgmMissing().insert(serverKey(db));
            qWarning("velmora: the PostgreSQL extension pg_trgm is not available on %s; "
                     "searches read whole tables. %s",
                     qPrintable(serverKey(db)), qPrintable(detail.section(QLatin1Char('\n'), 0, 0)));
        }
    }
    return schema;
}

// With external content, FTS5's 'delete' command needs the old column values, so the update
// trigger deletes the old entry and then inserts the new one under the same rowid.
Status createSqlite(Database& db, const QString& table, const QStringList& columns)
{
    const QString fts = ftsName(table);
    QStringList cols, newValues, oldValues;
    for (const QString& c : columns) {
        cols << quoted(c);
        newValues << QStringLiteral("new.") + quoted(c);
        oldValues << QStringLiteral("old.") + quoted(c);
    }
    const QString colList = cols.join(QStringLiteral(", "));
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.rowid, %3);")
                                  .arg(quoted(fts), colList, newValues.join(QStringLiteral(", ")));
    const QString deleteOld = QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.rowid, %3);")
                                  .arg(quoted(fts), colList, oldValues.join(QStringLiteral(", ")));
    // The table name goes into content='…' as a string literal, so its single quotes are doubled.
    QString content = table;
    content.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QStringList statements{
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='rowid', "
                       "tokenize='trigram', detail=none, columnsize=0)")
            .arg(quoted(fts), colList, content),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
            .arg(quoted(fts + QStringLiteral("_ai")), quoted(table), insertNew),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
            .arg(quoted(fts + QStringLiteral("_ad")), quoted(table), deleteOld),
        // Only a change of an indexed column touches the index.
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 %5 END")
            .arg(quoted(fts + QStringLiteral("_au")), colList, quoted(table), deleteOld, insertNew),
        // The rows already there, read from the table.
        QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(quoted(fts)),
    };
    // Stops at the first failing statement and returns its error, leaving the statements after it
    // unrun.
    for (const QString& s : statements)
        if (Status st = runRaw(db, s); !st)
            return st;
    return Status::success();
}

Status createPostgres(Database& db, const QString& table, const QStringList& columns)
{
    const QString schema = pgTrgmSchema(db);
    // An empty schema means pg_trgm is not available, and the table is left without indexes.
    if (schema.isEmpty())
        return Status::success(); // said in the log; searches read the table
    for (const QString& c : columns) {
        // IF NOT EXISTS lets a rerun add only the missing indexes; the operator class is qualified
        // with pg_trgm's schema so it is found wherever the extension lives.
        const QString s = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin (%3 %4.gin_trgm_ops)")
                              .arg(quoted(pgIndexName(table, c)), quoted(table), quoted(c), quoted(schema));
        if (Status st = runRaw(db, s); !st)
            return st;
    }
    return Status::success();
}

} // namespace

// Empty for an unknown table; otherwise the table's text-kind columns with plain names, in the
// schema's order.
QStringList searchableColumns(Database& db, const QString& tableAnyCase)
{
    const QString table = db.schema().tableName(tableAnyCase);
    QStringList out;
    if (table.isEmpty())
        return out;
    for (const sql::ColumnInfo& c : db.schema().columns(table))
        if (sql::isTextKind(c.kind) && plainName(c.name))
            out << c.name;
    return out;
}

// On SQLite the three triggers are dropped before their FTS table. On PostgreSQL only the indexes
// of the columns searchable now are dropped.
Status dropSearchIndex(Database& db, const QString& tableAnyCase)
{
    const QString table = db.schema().tableName(tableAnyCase);
    if (table.isEmpty())
        return Status::success();
    if (db.backend() == Backend::PostgreSQL) {
        for (const QString& c : searchableColumns(db, table))
            if (Status s = runRaw(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoted(pgIndexName(table, c)))); !s)
                return s;
        return Status::success();
    }
    const QString fts = ftsName(table);
    for (const char* suffix : {"_ai", "_ad", "_au"})
        if (Status s = runRaw(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(fts + QLatin1String(suffix))));
            !s)
            return s;
    return runRaw(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(fts)));
}

// SQLite always drops and rebuilds, so the index holds exactly the current columns, and a table
// whose name is not plain ends with none. PostgreSQL only adds indexes.
Status createSearchIndex(Database& db, const QString& tableAnyCase)
{
    const QString table = db.schema().tableName(tableAnyCase);
    if (table.isEmpty())
        return Error(VTEXT("No existe la tabla %1."), {tableAnyCase});
    const QStringList columns = searchableColumns(db, table);
    Transaction tx = db.transaction();
    if (db.backend() == Backend::SQLite) {
        if (Status s = dropSearchIndex(db, table); !s)
            return s;
        if (!columns.isEmpty() && plainName(table))
            if (Status s = createSqlite(db, table, columns); !s)
                return s;
    } else if (!columns.isEmpty()) {
        if (Status s = createPostgres(db, table, columns); !s)
            return s;
    }
    return tx.commit();
}

bool searchIndexIsCurrent(Database& db, const QString& tableAnyCase)
{
    const QString table = db.schema().tableName(tableAnyCase);
    const QStringList wanted = searchableColumns(db, table);
    // True also when no column could be indexed, so callers have nothing to rebuild.
    if (table.isEmpty() || wanted.isEmpty())
        return true; // nothing an index could hold
    if (db.backend() == Backend::PostgreSQL) {
        {
            QMutexLocker lock(&pgTrgmMutex());
            if (pgTrgmMissing().contains(serverKey(db)))
                return true; // nothing to be done about it here
        }
        QSet<QString> have;
        // Compared case-folded because the schema may report the index names with different case.
        for (const QString& i : db.schema().indexes(table))
            have.insert(i.toCaseFolded());
        for (const QString& c : wanted)
            if (!have.contains(pgIndexName(table, c).toCaseFolded()))
                return false;
        return true;
    }
    // Tables whose names are not plain never get an FTS table, so there is nothing to be out of
    // date.
    if (!plainName(table))
        return true;
    QSet<QString> have;
    for (const QString& c : db.schema().searchIndexColumns(table))
        have.insert(c.toCaseFolded());
    for (const QString& c : wanted)
        if (!have.contains(c.toCaseFolded()))
            return false;
    return true;
}

// Example: "%ab_cdef%" gives the runs "ab" and "cdef", and only "cdef" is kept, since a trigram
// needs three characters. An empty list means the index cannot narrow the search.
QStringList trigramSegments(const QString& likePattern)
{
    QStringList out;
    QString run;
    int runLength = 0; // in characters, as the tokenizer counts them
    auto flush = [&] {
        if (runLength >= 3)
            out << run;
        run.clear();
        runLength = 0;
    };
    // Counted in code points, so a surrogate pair is one character, as the tokenizer counts it.
    // Only code points below kFoldedAlike are appended, and these fit in one UTF-16 unit, so the
    // QChar cast keeps them exactly.
    const QList<uint> codePoints = likePattern.toUcs4();
    for (const uint cp : codePoints) {
        if (cp == '%' || cp == '_' || cp >= kFoldedAlike) {
            flush();
            continue;
        }
        run += QChar(char16_t(cp));
        ++runLength;
    }
    flush();
    return out;
}

} // namespace velmora
