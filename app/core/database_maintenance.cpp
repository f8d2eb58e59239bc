/*
 * Runs the three database commands against the data module. Each operation first checks that the
 * company is an SQLite file and that the other file is not the company's own. Restore and compact
 * close the connection, work on the files, and then call reopen(), which resets the working
 * directory and opens the connection, the configuration record and the lookup lists again. Errors
 * are wrapped by failure(), which keeps the localized cause alongside the command's own message.
 */
#include "app/core/database_maintenance.h"

#include "data/localization/shown_text.h"
#include "data/services/backup.h"
#include "data/services/schema_upgrade.h"
#include "data/services/sqlite_maintenance.h"

#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

const QString kBackupFailed = VTEXT("Error: No ha sido posible crear la copia de seguridad.");
const QString kRestoreFailed = VTEXT("Error: No ha sido posible restaurar la copia de seguridad.");
const QString kCompactFailed = VTEXT("Se ha producido un error al compactar la base de datos.");
const QString kSameFile = VTEXT("Error: No se puede usar el archivo origen como destino.");

} // namespace

Status DatabaseMaintenance::checkFileDatabase() const
{
    // Checked first, so connection() is only used when a connection exists.
    if (!m_dm.connected())
        return Error(VTEXT("No hay ninguna base de datos abierta."));
    if (m_dm.connection()->backend() == sql::Backend::SQLite)
        return Status::success();
    const ConnectionSettings& cs = m_dm.connection()->settings();
    // %1 is filled with the server and database, joined by '/'.
    return Error(VTEXT("La base de datos está en el servidor PostgreSQL %1. Sus copias de seguridad, su restauración "
                       "y su mantenimiento se hacen con las herramientas del servidor (pg_dump, pg_restore, VACUUM)."),
                 {cs.host + QLatin1Char('/') + cs.database});
}

QString DatabaseMaintenance::databaseFile() const
{
    // An open SQLite company uses the connection's own file. Otherwise the path comes from
    // dataFile for DB.mdb.
    if (m_dm.connected() && m_dm.connection()->backend() == sql::Backend::SQLite)
        return m_dm.connection()->settings().file;
    return m_dm.dataFile(QStringLiteral("DB.mdb"));
}

QString DatabaseMaintenance::proposedBackupName(const QDate& today)
{
    // Day, month and year, zero-padded and separated by dashes, with ".mdb" appended.
    return today.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".mdb");
}

QString DatabaseMaintenance::backupTarget(const QString& chosen)
{
    // Only the file name is tested, so "copias.v2/backup" becomes "copias.v2/backup.mdb" while
    // "backup.old" is kept as is.
    if (QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
        return chosen;
    return chosen + QStringLiteral(".mdb");
}

Status DatabaseMaintenance::checkNotTheDatabase(const QString& file) const
{
    const QFileInfo chosen(file), database(databaseFile());
    // Canonical paths resolve links but need both files to exist. Otherwise cleaned absolute paths
    // are compared, so "./DB.mdb" and "DB.mdb" still match.
    const bool same = chosen.exists() && database.exists()
        ? chosen.canonicalFilePath() == database.canonicalFilePath()
        : QDir::cleanPath(chosen.absoluteFilePath()) == QDir::cleanPath(database.absoluteFilePath());
    if (same)
        return Error(kSameFile);
    return Status::success();
}

Error DatabaseMaintenance::failure(const QString& message, const Error& cause) const
{
    // The cause's message is localized with the data module's qLocalize and passed with the
    // command's general message.
    return Error(message, {}, cause.message([this](const QString& t) { return m_dm.qLocalize(t); }));
}

Result<QString> DatabaseMaintenance::createBackup(const QString& chosen)
{
    if (Status s = checkFileDatabase(); !s)
        return s.error();
    // Both the name as chosen and the name with ".mdb" added are checked, because "DB" would
    // otherwise turn into the company's DB.mdb.
    if (Status s = checkNotTheDatabase(chosen); !s)
        return s.error();
    const QString target = backupTarget(chosen);
    if (Status s = checkNotTheDatabase(target); !s)
        return s.error();
    // The connection stays open: the copy is read from a consistent snapshot.
    const Status copied = copyDatabase(*m_dm.connection(), target);
    // The current directory is reset to the data folder whether or not the copy succeeded.
    QDir::setCurrent(m_dm.sPath);
    if (!copied)
        return failure(kBackupFailed, copied.error());
    return target;
}

Status DatabaseMaintenance::checkRestore(const QString& file) const
{
    if (Status s = checkFileDatabase(); !s)
        return s;
    if (Status s = checkNotTheDatabase(file); !s)
        return s;
    return checkCompanyCopy(file);
}

Status DatabaseMaintenance::reopen(const QString& connectionString, bool upgrade)
{
    QDir::setCurrent(m_dm.sPath);
    // Each step stops at the first failure: connection, optional upgrade, configuration record,
    // then lookup lists.
    if (Status s = m_dm.openConnection(connectionString); !s)
        return s;
    if (upgrade) {
        // Version.mdb is looked for in the data folder, now the current directory.
        if (auto upgraded = qUpdateDatabase(*m_dm.connection()); !upgraded)
            return upgraded.error();
    }
    if (Status s = m_dm.QueryConfiguracion().open(*m_dm.connection()); !s)
        return s;
    return m_dm.openLookupQueries();
}

Status DatabaseMaintenance::restoreBackup(const QString& file)
{
    if (Status s = checkRestore(file); !s)
        return s;
    const QString database = databaseFile();
    // The connection string is saved before closing, so reopen uses the same settings.
    const QString connection = m_dm.connection()->settings().toConnectionString();
    m_dm.closeConnection();
    // The current file is kept under the same name with ".bak" added.
    const Status restored = restoreSqliteDatabase(file, database, database + QStringLiteral(".bak"));
    // Reopened either way: a failed restore leaves the company as it was.
    const Status reopened = reopen(connection, true);
    if (!restored)
        return failure(kRestoreFailed, restored.error());
    // After a successful restore, the outcome of reopening and upgrading becomes the result.
    return reopened;
}

Status DatabaseMaintenance::compact(int openWindows)
{
    // Refused before any other check while windows are open.
    if (openWindows > 0)
        return Error(kCloseWindows);
    if (Status s = checkFileDatabase(); !s)
        return s;
    const QString database = databaseFile();
    const QString connection = m_dm.connection()->settings().toConnectionString();
    m_dm.closeConnection();
    // The work file temp.mdb is placed beside the database.
    const Status compacted =
        compactSqliteDatabase(database, QFileInfo(database).absoluteDir().filePath(QStringLiteral("temp.mdb")));
    const Status reopened = reopen(connection, false);
    if (!compacted)
        return failure(kCompactFailed, compacted.error());
    // A compaction that succeeded but could not be reopened is still reported as a compaction
    // failure, with the reopen error as its cause.
    if (!reopened)
        return failure(kCompactFailed, reopened.error());
    return Status::success();
}

} // namespace velmora
