/*
 * Reads and writes the notes pad's file and keeps the list of recently used notes files. loadNotes
 * and saveNotes go through the rich-text reader and writer. The recent list is a UTF-8 text file
 * in the data folder; loadRecentNotes reads it and rememberRecentNote rewrites it after each
 * change.
 */
#include "app/core/notes_file.h"

#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"
#include "richtext/rtf_reader.h"
#include "richtext/rtf_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace velmora {

Status loadNotes(const QString& file, QTextDocument& document)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se puede abrir el archivo %1."), {QDir::toNativeSeparators(file)}, f.errorString());
    const QByteArray bytes = f.readAll();
    // Bytes that do not look like RTF are taken as UTF-8 plain text, a branch that never fails.
    if (!richtext::looksLikeRtf(bytes)) {
        document.setPlainText(QString::fromUtf8(bytes));
        return Status::success();
    }
    if (Status s = richtext::readRtf(bytes, document); !s) {
        Error e(VTEXT("No se puede abrir el archivo %1."), {QDir::toNativeSeparators(file)});
        // The reader's own message becomes the detail under a message naming the file.
        e.detail = s.error().message();
        return e;
    }
    return Status::success();
}

Status saveNotes(const QString& file, const QTextDocument& document)
{
    // A read-only notes file is the user's way of keeping it as it is.
    const QFileInfo info(file);
    if (info.exists() && !info.isWritable())
        return Error(VTEXT("El archivo %1 es de solo lectura y no se ha modificado."), {QDir::toNativeSeparators(file)});
    // Written through writeFileAtomically, so a failed write leaves the previous file in place.
    return writeFileAtomically(file, richtext::writeRtf(document));
}

bool notesHaveText(const QTextDocument& document) { return !document.toPlainText().trimmed().isEmpty(); }

namespace {
constexpr int kRecentCount = 10;
QString recentListFile(const QString& dataFolder) { return QDir(dataFolder).filePath(QStringLiteral("qnotas_recientes.txt")); }
}

QStringList loadRecentNotes(const QString& dataFolder)
{
    QFile f(recentListFile(dataFolder));
    if (dataFolder.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (const QString path = line.trimmed(); !path.isEmpty() && !out.contains(path) && out.size() < kRecentCount)
            out << path;
    return out;
}

Status rememberRecentNote(const QString& dataFolder, QStringList& recent, const QString& file)
{
    // Example: [a, b, c] with b gives [b, a, c]; an eleventh path pushes the oldest one off the
    // end.
    recent.removeAll(file);
    recent.prepend(file);
    while (recent.size() > kRecentCount)
        recent.removeLast();
    // Without a data folder the list changes only in memory.
    if (dataFolder.isEmpty())
        return Status::success();
    return writeFileAtomically(recentListFile(dataFolder), (recent.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

} // namespace velmora
