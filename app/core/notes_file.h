#pragma once
// The notes pad's file (qnotas.rtf in the data folder): read into a document, written
// back atomically, and whether it holds anything worth reminding the user of.

#include "data/result.h"

#include <QString>
#include <QStringList>

class QTextDocument;

namespace velmora {

// Replaces the content of `document` with the notes of `file`. A file in plain text
// (not RTF) is shown as it is. An unreadable file, or RTF that cannot be read whole, is
// an Error: the notes are then never rewritten from a partial copy.
Status loadNotes(const QString& file, QTextDocument& document);

// Writes `document` to `file` as RTF; the old file stays whole if the write fails,
// and a read-only file is never rewritten.
Status saveNotes(const QString& file, const QTextDocument& document);

// True when the notes hold any text other than blanks.
bool notesHaveText(const QTextDocument& document);

// The notes pad's recent files, kept in the company's data folder (one path a line,
// the latest first). A missing or unreadable list is an empty one.
QStringList loadRecentNotes(const QString& dataFolder);
// Puts `file` first in `recent` (each path once, ten at most) and writes the list.
Status rememberRecentNote(const QString& dataFolder, QStringList& recent, const QString& file);

} // namespace velmora
