/*
 * Finds a signing library by absolute path in a fixed list of folders and keeps it loaded for one
 * scope. It also prepares the input path for an in-place signature. Callers build a
 * ScopedSigningLibrary, resolve exports from it, and call inputForSigning before the library reads
 * the file. The destructor unloads the library when the scope ends.
 */
#include "signing/binding/signing_library.h"

#include "signing/binding/signature_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::signing {

QStringList programLibraryDirs()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    if (appDir.isEmpty())
        return {};
    // cleanPath collapses the "..", so an executable in /opt/app/bin gives /opt/app/bin and
    // /opt/app/lib.
    return {appDir, QDir::cleanPath(appDir + QStringLiteral("/../lib"))};
}

QString findSigningLibrary(const QString& baseName, const QStringList& dirs)
{
    // Folders are tried in order, and within one folder the versioned name comes first, so
    // lib<base>.so.1 wins over lib<base>.so.
    const QStringList names{QStringLiteral("lib%1.so.1").arg(baseName), QStringLiteral("lib%1.so").arg(baseName)};
    for (const QString& dir : dirs) {
        if (dir.isEmpty() || QDir::isRelativePath(dir))
            continue; // a relative folder would depend on the current directory
        for (const QString& name : names) {
            const QFileInfo file(QDir(dir).filePath(name));
            if (file.isFile())
                return file.absoluteFilePath();
        }
    }
    return {};
}

ScopedSigningLibrary::ScopedSigningLibrary(const QString& baseName, const QStringList& dirs)
{
    const QString path = findSigningLibrary(baseName, dirs);
    if (path.isEmpty())
        return;
    m_library = std::make_unique<QLibrary>(path);
    // A failed load leaves m_library set but not loaded, so loaded() is false and every resolve
    // returns null.
    m_library->load();
}

ScopedSigningLibrary::~ScopedSigningLibrary()
{
    if (m_library && m_library->isLoaded())
        m_library->unload();
}

static bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // Equal absolute paths count as one file even when it does not exist. Otherwise canonical
    // paths resolve symlinks, and an empty canonical path (a missing file) never matches.
    if (fa.absoluteFilePath() == fb.absoluteFilePath())
        return true;
    const QString ca = fa.canonicalFilePath();
    return !ca.isEmpty() && ca == fb.canonicalFilePath();
}

Result<QString> inputForSigning(const QString& fileIn, const QString& fileOut, const QString& scratchDir,
                                const QString& scratchName)
{
    // A missing input, or an output that is another file, is read directly with no copy.
    if (!QFileInfo::exists(fileIn) || !sameFile(fileIn, fileOut))
        return fileIn;
    const QString dir = scratchDir.isEmpty() ? QFileInfo(fileOut).absolutePath() : scratchDir;
    const QString scratch = QDir(dir).filePath(scratchName);
    // Any old scratch file is removed first because QFile::copy does not overwrite an existing
    // destination.
    if (QFileInfo::exists(scratch) && !QFile::remove(scratch))
        return Error(QStringLiteral("No se puede sobrescribir el archivo temporal %1."), {scratch});
    QFile source(fileIn);
    if (!source.copy(scratch))
        return Error(QStringLiteral("No se puede copiar %1 en %2."), {fileIn, scratch}, source.errorString());
    return scratch;
}

QString fromUtf16(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace velmora::signing
