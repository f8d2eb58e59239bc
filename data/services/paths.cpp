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
    if (QCoreApplication::instance()) {
        const QDir exe(QCoreApplication::applicationDirPath());
        dirs << exe.filePath(QStringLiteral("../share/velmora"));
        // build tree: <build>/app/velmora or <build>/cli/velmora-cli or <build>/tests/x/y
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
