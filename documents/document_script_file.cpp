/*
 * Puts the f.fs script compiled into the program's resources into a company's data folder when
 * that folder has no file of that name. The file is first written under a temporary name and then
 * renamed into place. If the shipped copy cannot be read, it is reported as a missing file.
 */
#include "documents/document_script_file.h"

#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in this static helper outside
// velmora::documents.
static void initDocumentResources() { Q_INIT_RESOURCE(documents); }

namespace velmora::documents {

QByteArray shippedDocumentScript()
{
    initDocumentResources();
    QFile f(QStringLiteral(":/velmora/documents/f.fs"));
    // An unreadable resource gives an empty array, which ensureDocumentScript reports as the
    // missing file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

Result<bool> ensureDocumentScript(const QString& dataFolder)
{
    const QString target = QDir(dataFolder).filePath(kDocumentScriptFile);
    // An existing file is kept whatever it holds, and the result is false because nothing was
    // written.
    if (QFileInfo::exists(target))
        return false;
    const QByteArray text = shippedDocumentScript();
    if (text.isEmpty())
        return Error(VTEXT("No se encuentra el archivo %1."), {QStringLiteral(":/velmora/documents/f.fs")});
    const QString temporary = temporaryNameFor(target);
    QFile out(temporary);
    // A short write or a failed flush counts as a failure, and the partial temporary file is
    // removed.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
        const QString why = out.errorString();
        out.close();
        QFile::remove(temporary);
        return Error(VTEXT("No se puede escribir el archivo %1."), {target}, why);
    }
    out.close();
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        // If the rename failed because another file took the name meanwhile, that file is kept and
        // the result is false, not an error.
        if (QFileInfo::exists(target))
            return false;
        return Error(VTEXT("No se puede escribir el archivo %1."), {target});
    }
    return true;
}

} // namespace velmora::documents
