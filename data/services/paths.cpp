/*
 * Builds an ordered list of candidate resource folders. resourceDir returns the first that exists
 * as a directory. resourcePath returns the first folder holding the named file, so one file may
 * come from a later folder than another.
 */
#include "data/services/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velmora {

namespace {

QStringList candidates()
{
    QStringList dirs;
    const QString env = qEnvironmentVariable("VELMORA_RESOURCES");
    if (!env.isEmpty())
        dirs << env;
    // The program's own folder, also when no application object exists (tests).
    const QString exePath = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    if (!exePath.isEmpty()) {
        const QDir exe(exePath);
        // installed: <prefix>/bin; build tree: <build>/app, <build>/cli, <build>/tests/<x>[/<y>]
        dirs << exe.filePath(QStringLiteral("../share/velmora"));
        dirs << exe.filePath(QStringLiteral("../../share/velmora"));
        dirs << exe.filePath(QStringLiteral("../../../share/velmora"));
    }
#ifdef VELMORA_RESOURCE_DIR
    dirs << QStringLiteral(VELMORA_RESOURCE_DIR);
#endif
    return dirs;
}

} // namespace

QString resourceDir()
{
    // Only the folder's existence is checked, not its contents.
    for (const QString& d : candidates())
        if (QFileInfo(d).isDir())
            return QDir::cleanPath(QFileInfo(d).absoluteFilePath());
    return QString();
}

QString resourcePath(const QString& name)
{
    for (const QString& d : candidates()) {
        const QFileInfo fi(QDir(d), name);
        if (fi.exists())
            return QDir::cleanPath(fi.absoluteFilePath());
    }
    return QString();
}

} // namespace velmora
