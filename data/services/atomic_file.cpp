/*
 * Writes files so that a reader finds either the old contents or the new ones. writeFileAtomically
 * gives the whole buffer to QSaveFile, which publishes it only on commit. replaceFile and
 * temporaryNameFor let other code write a temporary file itself and then move it into place.
 */
#include "data/services/atomic_file.h"

#include "data/localization/shown_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora {

Status writeFileAtomically(const QString& path, const QByteArray& contents)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return Error(VTEXT("No se puede crear el archivo %1."), {path}, f.errorString());
    // A short write counts as failure. The detail is read first, then cancelWriting discards the
    // unfinished temporary so the target keeps its old contents.
    if (f.write(contents) != contents.size()) {
        const QString detail = f.errorString();
        f.cancelWriting();
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, detail);
    }
    if (!f.commit())
        return Error(VTEXT("No se puede escribir el archivo %1."), {path}, f.errorString());
    return Status::success();
}

Status replaceFile(const QString& temporary, const QString& target)
{
    // rename(2) replaces the target atomically on the same file system.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno is read at once, before QFile::remove can change it. The temporary is then deleted
        // so a failed move leaves nothing beside the target.
        const QString detail = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return Error(VTEXT("No se puede escribir el archivo %1."), {target}, detail);
    }
    return Status::success();
}

QString temporaryNameFor(const QString& target)
{
    const QFileInfo fi(target);
    // Example: for /data/last.mdb this gives /data/.last.mdb.<12 hex digits>.tmp. Staying in the
    // target's folder keeps the later rename on one file system.
    return fi.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp")
                                         .arg(fi.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
}

} // namespace velmora
