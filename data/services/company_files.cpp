/*
 * Sets up the files a company folder needs: a default cfg.ini naming the embedded database, an
 * empty SQLite database file and the idioma.mdb language file. New database files are made under a
 * temporary name and moved into place with replaceFile. Existing files are kept, except that
 * idioma.mdb gets its missing rows added.
 */
#include "data/services/company_files.h"

#include "data/localization/shown_text.h"
#include "data/schema/builtin_steps.h"
#include "data/services/atomic_file.h"
#include "data/services/backup.h"
#include "data/services/ini_file.h"
#include "data/services/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace velmora {

QString embeddedConnectionString()
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=DB.mdb;Persist Security Info=False");
}

Status writeDefaultCfgIni(const QString& folder)
{
    IniFile cfg;
    cfg.setValue(QStringLiteral("Directory"), QStringLiteral("Path"), QString());
    cfg.setValue(QStringLiteral("Server"), QStringLiteral("ConnectionString"), embeddedConnectionString());
    cfg.setValue(QStringLiteral("Server"), QStringLiteral("Idiom"), QStringLiteral("Español"));
    return cfg.save(QDir(folder).filePath(QStringLiteral("cfg.ini")));
}

Status ensureDatabaseFile(const QString& path)
{
    // An existing file is never touched, whatever it holds.
    if (QFileInfo::exists(path))
        return Status::success();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return Error(VTEXT("No se puede crear la carpeta %1."), {QFileInfo(path).absolutePath()});
    // Made under a temporary name so that a half-made file never passes for a company.
    const QString temporary = temporaryNameFor(path);
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(temporary).constData(), &h,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString detail;
    if (rc == SQLITE_OK && sqlite3_exec(h, "PRAGMA user_version=0", nullptr, nullptr, nullptr) != SQLITE_OK)
        detail = QString::fromUtf8(sqlite3_errmsg(h));
    else if (rc != SQLITE_OK)
        detail = QString::fromUtf8(sqlite3_errstr(rc));
    // Closed on every path, because sqlite3_open_v2 can hand back a handle even when it fails.
    sqlite3_close_v2(h);
    if (!detail.isEmpty()) {
        // On any failure the temporary is deleted, so no half-made database is left beside the
        // target.
        QFile::remove(temporary);
        return Error(VTEXT("No se puede crear el archivo %1."), {path}, detail);
    }
    return replaceFile(temporary, path);
}

Status ensureIdiomaFile(const QString& dataFolder)
{
    const QString target = QDir(dataFolder).filePath(QStringLiteral("idioma.mdb"));
    // An existing idioma.mdb is kept and only completed. Otherwise the copy shipped with the
    // program is used, and when resourcePath finds none, writeIdiomaFile builds the file.
    if (QFileInfo::exists(target))
        return addMissingIdiomaRows(target);
    const QString shipped = resourcePath(QStringLiteral("idioma.mdb"));
    if (!shipped.isEmpty())
        return copySqliteFile(shipped, target);
    return writeIdiomaFile(target);
}

} // namespace velmora
