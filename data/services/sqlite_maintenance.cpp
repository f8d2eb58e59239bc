#include "data/services/sqlite_maintenance.h"

#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"
#include "data/services/backup.h"
#include "data/services/sqlite_handle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


#include <fcntl.h>
#include <unistd.h>

namespace velmora {

namespace {

using Handle = SqliteHandle;

Error notACopy(const QString& file, const QString& detail = {})
{
    return Error(VTEXT("El archivo %1 no es una copia de seguridad de la base de datos."),
                 {QDir::toNativeSeparators(file)}, detail);
}

// The rows of a one-column statement, as text.
Result<QStringList> textRows(sqlite3* h, const QString& sql, const QString& bound = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return Error(QString(), {}, QString::fromUtf8(sqlite3_errmsg(h)));
    const QByteArray text = bound.toUtf8();
    if (!bound.isNull())
        sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        rows << (value ? QString::fromUtf8(value) : QString());
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return Error(QString(), {}, QString::fromUtf8(sqlite3_errmsg(h)));
    return rows;
}

Status run(sqlite3* h, const QString& sql, const QString& bound = {})
{
    auto r = textRows(h, sql, bound);
    if (!r)
        return r.error();
    return Status::success();
}

// Errors whose text is the failing layer's own words, under the message of `message`.
Error withMessage(const Error& cause, const QString& message, const QStringList& args)
{
    return Error(message, args, cause.detail);
}

// Forces a file (or a folder's entries) to the disk: a renamed file that the next power
// cut loses is no better than one never written.
void flushToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Opens `database` and takes its exclusive lock, held until the handle closes, with
// everything of its write-ahead log folded into the file.
Status lockExclusively(Handle& db, const QString& database)
{
    const QString shown = QDir::toNativeSeparators(database);
    if (!QFileInfo::exists(database))
        return Error(VTEXT("No se encuentra el archivo %1."), {shown});
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db.h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return Error(VTEXT("No se puede abrir %1."), {shown}, db.error());
    sqlite3_busy_timeout(db.h, 3000);
    // In exclusive locking mode the lock of a write is kept after its transaction ends.
    if (Status s = run(db.h, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")); !s)
        return withMessage(s.error(), VTEXT("No se puede abrir %1."), {shown});
    if (Status s = run(db.h, QStringLiteral("BEGIN EXCLUSIVE")); !s)
        return Error(VTEXT("La base de datos %1 está abierta en otro programa o equipo; ciérrelo y vuelva a intentarlo."),
                     {shown}, s.error().detail);
    if (Status s = run(db.h, QStringLiteral("COMMIT")); !s)
        return withMessage(s.error(), VTEXT("No se puede abrir %1."), {shown});
    // Out of WAL mode, so that closing this handle after the file was replaced touches no
    // -wal file, which by then would belong to the new database.
    auto mode = textRows(db.h, QStringLiteral("PRAGMA journal_mode=DELETE"));
    if (!mode)
        return withMessage(mode.error(), VTEXT("No se puede abrir %1."), {shown});
    if (mode->value(0).compare(u"delete", Qt::CaseInsensitive) != 0)
        return Error(VTEXT("No se puede abrir %1."), {shown}, QStringLiteral("journal_mode ") + mode->value(0));
    return Status::success();
}

// A complete copy of the locked database `db` as `target`, by way of a temporary name.
Status vacuumInto(sqlite3* db, const QString& target)
{
    const QString shown = QDir::toNativeSeparators(target);
    QFile::remove(target);
    if (QFileInfo::exists(target))
        return Error(VTEXT("No se puede escribir el archivo %1."), {shown}, QStringLiteral("the file cannot be removed"));
    if (Status s = run(db, QStringLiteral("VACUUM INTO ?1"), target); !s)
        return withMessage(s.error(), VTEXT("No se puede escribir el archivo %1."), {shown});
    Handle made;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &made.h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return Error(VTEXT("No se puede abrir %1."), {shown}, made.error());
    // VACUUM may give rows of tables without an INTEGER PRIMARY KEY new rowids, which the
    // search indexes point at: each is made again from its table's rows in the copy.
    auto indexes = textRows(made.h, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                   "AND name LIKE 'vel\\_fts\\_%' ESCAPE '\\' "
                                                   "AND sql LIKE 'CREATE VIRTUAL TABLE%'"));
    if (!indexes)
        return withMessage(indexes.error(), VTEXT("No se puede escribir el archivo %1."), {shown});
    for (const QString& index : *indexes) {
        QString quoted = index;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
        if (Status s = run(made.h, QStringLiteral("INSERT INTO %1 (%1) VALUES ('rebuild')").arg(quoted)); !s)
            return withMessage(s.error(), VTEXT("No se puede escribir el archivo %1."), {shown});
    }
    auto check = textRows(made.h, QStringLiteral("PRAGMA integrity_check"));
    if (!check || check->value(0) != u"ok")
        return Error(VTEXT("La copia %1 no ha superado la comprobación de integridad."), {shown},
                     check ? check->mid(0, 10).join(QLatin1Char('\n')) : check.error().detail);
    (void)run(made.h, QStringLiteral("PRAGMA journal_mode=DELETE"));
    sqlite3_close_v2(made.h);
    made.h = nullptr;
    flushToDisk(target);
    return Status::success();
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

} // namespace

DatabaseFileKind databaseFileKind(const QString& file)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return DatabaseFileKind::Missing;
    const QByteArray head = f.read(32);
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return DatabaseFileKind::SQLite;
    if (head.mid(4).startsWith(QByteArrayLiteral("Standard Jet DB")))
        return DatabaseFileKind::Jet;
    return DatabaseFileKind::Other;
}

Status checkCompanyCopy(const QString& file)
{
    const QString shown = QDir::toNativeSeparators(file);
    switch (databaseFileKind(file)) {
    case DatabaseFileKind::Missing:
        return Error(VTEXT("No se encuentra el archivo %1."), {shown});
    case DatabaseFileKind::Jet:
        return Error(VTEXT("El archivo %1 es una base de datos de Access de la edición para Windows: no se puede "
                           "restaurar como copia de seguridad. Sus datos se pasan con la importación de datos."),
                     {shown});
    case DatabaseFileKind::Other:
        return notACopy(file);
    case DatabaseFileKind::SQLite:
        break;
    }
    Handle h;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h.h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return notACopy(file, h.error());
    sqlite3_busy_timeout(h.h, 3000);
    // An SQLite file that cannot even be checked is as damaged as one that fails the check.
    auto check = textRows(h.h, QStringLiteral("PRAGMA integrity_check"));
    if (!check || check->value(0) != u"ok")
        return Error(VTEXT("El archivo %1 está dañado y no se puede restaurar."), {shown},
                     check ? check->mid(0, 10).join(QLatin1Char('\n')) : check.error().detail);
    auto version = textRows(h.h, QStringLiteral("SELECT MAX(DBVersion) FROM configuracion"));
    if (!version)
        return notACopy(file, version.error().detail);
    if (version->value(0).toInt() <= 0)
        return notACopy(file, QStringLiteral("configuracion.DBVersion"));
    return Status::success();
}

Status restoreSqliteDatabase(const QString& copy, const QString& database, const QString& kept)
{
    if (sameFile(copy, database))
        return Error(VTEXT("Error: No se puede usar el archivo origen como destino."));
    if (Status s = checkCompanyCopy(copy); !s)
        return s;
    // The copy beside the database first, through SQLite (a copy still open elsewhere is
    // read consistently), so that the final step is a rename on one file system.
    const QString staged = temporaryNameFor(database);
    if (Status s = copySqliteFile(copy, staged); !s)
        return s;
    Status done = [&]() -> Status {
        Handle db;
        if (Status s = lockExclusively(db, database); !s)
            return s;
        const QString keptTemporary = temporaryNameFor(kept);
        if (Status s = vacuumInto(db.h, keptTemporary); !s) {
            QFile::remove(keptTemporary);
            return s;
        }
        if (Status s = replaceFile(keptTemporary, kept); !s)
            return s;
        flushToDisk(staged);
        if (Status s = replaceFile(staged, database); !s)
            return s;
        flushToDisk(QFileInfo(database).absolutePath());
        return Status::success();
    }();
    QFile::remove(staged);
    return done;
}

Status compactSqliteDatabase(const QString& database, const QString& work)
{
    Handle db;
    if (Status s = lockExclusively(db, database); !s)
        return s;
    if (Status s = vacuumInto(db.h, work); !s) {
        QFile::remove(work);
        return s;
    }
    if (Status s = replaceFile(work, database); !s)
        return s;
    flushToDisk(QFileInfo(database).absolutePath());
    return Status::success();
}

} // namespace velmora
