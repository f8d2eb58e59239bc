#pragma once
// Writes a QTextDocument as RTF that WordPad-era readers and current word processors
// both read: \ansicpg1252 text with \'xx for the code page and \uN for everything
// else, a font and colour table, one \pard per paragraph with its alignment, WordPad
// bullets and numbering (\pn), runs with font, size, colours, bold, italic,
// underline, strike-out, protection, super/subscript, and hyperlinks as fields.
// The output is 7-bit ASCII, so it can be stored in any text column.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace velmora::richtext {

QByteArray writeRtf(const QTextDocument& document);

// Plain text as RTF (one paragraph per line), for values that start plain.
QByteArray plainTextToRtf(const QString& text);

} // namespace velmora::richtext
