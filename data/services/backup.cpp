/*
 * Makes standalone SQLite copies of the company database. copyDatabase sends an SQLite company to
 * copySqliteFile, which copies pages through the backup API in backupInto. Any other company goes
 * to copyPostgres, which recreates every table and its rows from one read-only snapshot. Both
 * build the copy under a temporary name; finishCopy then deletes it with its -wal and -shm files,
 * or renames it over the destination. The daily copy first runs checkCopySource, which compares
 * the tables the previous copy's DBVersion implies with those the live database has.
 */
#include "data/services/backup.h"

#include "data/database_schema.h"
#include "data/localization/shown_text.h"
#include "data/schema/builtin_steps.h"
#include "data/services/atomic_file.h"
#include "data/services/sqlite_handle.h"
#include "data/sql/column_types.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

namespace velmora {

namespace {

Error copyFailed(const QString& destination, const QString& detail)
{
    return Error(VTEXT("No se puede copiar la base de datos en %1."), {destination}, detail);
}

// Embedded double quotes are doubled: a"b becomes "a""b". Every table and column name put into SQL
// text goes through here.
QString quoteIdent(const QString& s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

Status backupInto(sqlite3* source, const QString& temporary, const QString& destination)
{
    SqliteHandle dst;
    if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &dst.h,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return copyFailed(destination, dst.error());
    sqlite3_backup* b = sqlite3_backup_init(dst.h, "main", source, "main");
    if (!b)
        return copyFailed(destination, dst.error());
    int rc;
    do {
        // Copies 256 pages per step. BUSY or LOCKED means another connection holds the source, so
        // the loop waits 25 ms and retries; DONE or any other code ends it.
        rc = sqlite3_backup_step(b, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(25);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    // The backup is finished on every path to release it; the code of the last step alone decides
    // success.
    if (rc != SQLITE_DONE)
        return copyFailed(destination, QString::fromUtf8(sqlite3_errstr(rc)));
    // A copy is a single file: fold any WAL into it before it is renamed into place.
    sqlite3_exec(dst.h, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    return Status::success();
}

Status copyPostgres(Database& db, const QString& temporary, const QString& destination)
{
    {
        // The file is created with a raw handle, closed at the end of this block, so it exists
        // before Database::open is given it.
        SqliteHandle create;
        if (sqlite3_open_v2(QFile::encodeName(temporary).constData(), &create.h,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return copyFailed(destination, create.error());
    }
    auto opened = Database::open(ConnectionSettings::sqliteFile(temporary));
    if (!opened)
        return copyFailed(destination, opened.error().message());
    Database& copy = **opened;
    // A connection of its own: what this program has not committed yet is not copied.
    auto reader = Database::open(db.settings());
    if (!reader)
        return copyFailed(destination, reader.error().message());
    QSqlDatabase src = (*reader)->connection();
    {
        // The same schema as the caller's connection (its search path may differ).
        QSqlQuery path(db.connection());
        // If SHOW search_path fails, the reading connection keeps its default path.
        if (path.exec(QStringLiteral("SHOW search_path")) && path.next()) {
            QSqlQuery set(src);
            set.exec(QStringLiteral("SET search_path TO ") + path.value(0).toString());
        }
    }
    QSqlDatabase dst = copy.connection();
    // One snapshot of the whole company, whatever other users write meanwhile.
    QSqlQuery snap(src);
    if (!snap.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return copyFailed(destination, Database::errorText(snap));
    // The guard rolls back the snapshot on every return, errors included, so the source is only
    // ever read.
    auto finish = qScopeGuard([&] { snap.exec(QStringLiteral("ROLLBACK")); });
    DatabaseSchema schema(src, sql::Backend::PostgreSQL);
    Transaction tx = copy.transaction();
    for (const QString& table : schema.tables()) {
        const auto cols = schema.columns(table);
        QStringList defs, names, marks, pk;
        for (const auto& c : cols) {
            QString d = quoteIdent(c.name) + QLatin1Char(' ');
            // A counter in the primary key is declared INTEGER. Other kinds get their SQLite type,
            // and a kind that could not be classified is stored as Memo text.
            if (c.kind == sql::ColumnKind::Counter && c.primaryKey)
                d += QStringLiteral("INTEGER");
            else
                d += sql::declaredType(c.kind == sql::ColumnKind::Unknown ? sql::ColumnKind::Memo : c.kind, c.size,
                                       sql::Backend::SQLite);
            if (c.kind == sql::ColumnKind::Boolean)
                d += QStringLiteral(" NOT NULL DEFAULT 0");
            defs << d;
            names << quoteIdent(c.name);
            marks << QStringLiteral("?");
            if (c.primaryKey)
                pk << quoteIdent(c.name);
        }
        // Example: columns id and linea both marked primary give PRIMARY KEY ("id", "linea"). A
        // table with no key column gets no clause.
        if (!pk.isEmpty())
            defs << QStringLiteral("PRIMARY KEY (%1)").arg(pk.join(QStringLiteral(", ")));
        QSqlQuery ddl(dst);
        if (!ddl.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(table), defs.join(QStringLiteral(", ")))))
            return copyFailed(destination, Database::errorText(ddl));
        QSqlQuery read(src);
        read.setForwardOnly(true);
        // Columns are selected in the order of cols, so value i matches placeholder i and
        // cols[i].kind.
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), quoteIdent(table))))
            return copyFailed(destination, Database::errorText(read));
        QSqlQuery write(dst);
        if (!write.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(quoteIdent(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
            return copyFailed(destination, Database::errorText(write));
        while (read.next()) {
            for (int i = 0; i < cols.size(); ++i)
                write.bindValue(i, copy.toStorage(Database::fromStorage(read.value(i), cols[i].kind)));
            if (!write.exec())
                return copyFailed(destination, Database::errorText(write));
        }
    }
    if (Status s = tx.commit(); !s)
        return copyFailed(destination, s.error().message());
    QSqlQuery mode(dst);
    mode.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    return Status::success();
}

// On failure, the temporary and its side files are deleted, the destination is left as it was, and
// `made` is returned unchanged. On success, only the side files go, then the temporary is renamed
// over the destination.
Status finishCopy(Status made, const QString& temporary, const QString& destination)
{
    if (!made) {
        QFile::remove(temporary);
        QFile::remove(temporary + QStringLiteral("-wal"));
        QFile::remove(temporary + QStringLiteral("-shm"));
        return made;
    }
    QFile::remove(temporary + QStringLiteral("-wal"));
    QFile::remove(temporary + QStringLiteral("-shm"));
    return replaceFile(temporary, destination);
}

// configuracion.DBVersion of a copy, 0 when it has none or cannot be read.
int copySchemaVersion(const QString& copy)
{
    SqliteHandle h;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &h.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 0;
    // Waits up to 10 s for another process's lock. A failure to open, prepare or step leaves the
    // version at 0.
    sqlite3_busy_timeout(h.h, 10000);
    sqlite3_stmt* st = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(h.h, "SELECT MAX(DBVersion) FROM configuracion", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

} // namespace

Status checkCopySource(Database& db, const QString& previousCopy)
{
    if (!QFileInfo::exists(previousCopy))
        return Status::success();
    QStringList missing;
    // The table list comes from the previous copy's DBVersion. A table is missing when db's schema
    // gives an empty name for it.
    for (const QString& table : builtinSchemaTables(copySchemaVersion(previousCopy)))
        if (db.schema().tableName(table).isEmpty())
            missing << table;
    if (missing.isEmpty())
        return Status::success();
    return Error(VTEXT("La base de datos no tiene todas las tablas de la copia %1; la copia se conserva."),
                 {QDir::toNativeSeparators(previousCopy)}, missing.join(QStringLiteral(", ")));
}

Status copySqliteFile(const QString& source, const QString& destination)
{
    if (!QFileInfo::exists(source))
        return copyFailed(destination, QStringLiteral("%1: no such file").arg(source));
    const QString temporary = temporaryNameFor(destination);
    // The lambda bounds the source handle's lifetime, so it ends before finishCopy renames the
    // temporary.
    Status made = [&]() -> Status {
        SqliteHandle src;
        if (sqlite3_open_v2(QFile::encodeName(source).constData(), &src.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return copyFailed(destination, src.error());
        sqlite3_busy_timeout(src.h, 10000);
        return backupInto(src.h, temporary, destination);
    }();
    return finishCopy(std::move(made), temporary, destination);
}

Status copyDatabase(Database& db, const QString& destination)
{
    // The destination folder is made first, because the temporary is created beside the
    // destination.
    QDir().mkpath(QFileInfo(destination).absolutePath());
    if (db.backend() == sql::Backend::SQLite)
        return copySqliteFile(db.settings().file, destination);
    const QString temporary = temporaryNameFor(destination);
    return finishCopy(copyPostgres(db, temporary, destination), temporary, destination);
}

Result<bool> makeDailyCopy(Database& db, const QString& dataFolder, const QDate& today)
{
    const QString path = QDir(dataFolder).filePath(QStringLiteral("last.mdb"));
    const QFileInfo fi(path);
    // Example: last.mdb dated today means the day's copy exists and false is returned. A copy that
    // is missing or dated earlier is remade.
    if (fi.exists() && fi.lastModified().date() == today)
        return false;
    if (Status s = checkCopySource(db, path); !s)
        return s.error();
    if (Status s = copyDatabase(db, path); !s)
        return s.error();
    QFile f(path);
    // The time is set to today's 00:00, so the date test above matches for the rest of the day. If
    // the file cannot be opened, it keeps the time the copy got.
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(today.startOfDay(), QFileDevice::FileModificationTime);
    return true;
}

Result<QString> makeNumberedBackup(Database& db, const QString& folder, const QDate& today)
{
    if (!QDir().mkpath(folder))
        return Error(VTEXT("No se puede crear la carpeta %1."), {folder});
    // The name is the day in dd-MM-yyyy form, so a second backup on the same day replaces the
    // first through replaceFile.
    const QString path = QDir(folder).filePath(today.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".mdb"));
    if (Status s = copyDatabase(db, path); !s)
        return s.error();
    return path;
}

} // namespace velmora
