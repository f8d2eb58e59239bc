/*
 * Connects a data module to the company in a folder: cfg.ini there gives the data path and the
 * connection string, the connection is opened, and then, when asked, the configuration query.
 */
#include "cli/company.h"

#include "data/localization/shown_text.h"
#include "data/services/ini_file.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::cli {

Status openCompany(DataModuleMain& dm, const QString& dir, bool withConfiguration)
{
    const QString cfgPath = QDir(dir).filePath(QStringLiteral("cfg.ini"));
    if (!QFileInfo::exists(cfgPath))
        return Error(VTEXT("No se encuentra el archivo %1."), {cfgPath});
    const IniFile cfg = IniFile::load(cfgPath);
    QString path = cfg.value(QStringLiteral("Directory"), QStringLiteral("Path"));
    // An empty Path falls back to the folder itself, made absolute and cleaned, so a relative DIR
    // still works.
    dm.sPath = path.isEmpty() ? QDir::cleanPath(QFileInfo(dir).absoluteFilePath()) : path;
    if (Status s = dm.openConnection(cfg.value(QStringLiteral("Server"), QStringLiteral("ConnectionString"))); !s)
        return s;
    if (withConfiguration)
        return dm.QueryConfiguracion().open(*dm.connection());
    return Status::success();
}

} // namespace velmora::cli
