#pragma once
// Reads RTF into a QTextDocument: fonts, sizes, colours, bold, italic, underline,
// strike-out, protection, alignment, bullets and numbering (the \listtable of newer
// writers and the \pn of WordPad), paragraphs and line breaks, hyperlinks, and text in
// any code page (\ansicpg, a font's \fcharset or \cpg, \'xx) or Unicode (\uN with its
// \ucN fallback skipped). Pictures, tables' layout, headers and other destinations
// are skipped; table cells become tab-separated text.
//
// Malformed input never stops the reader: the document receives everything that
// could be read. The Status says whether the input was well formed; a text that does
// not start with "{\rtf" is an error and leaves the document empty.

#include "data/result.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace velmora::richtext {

// True when `text` starts (after blanks) with "{\rtf": a rich value, not plain text.
bool looksLikeRtf(const QByteArray& text);
bool looksLikeRtf(const QString& text);

// Replaces the content of `document` with the RTF in `rtf`.
Status readRtf(const QByteArray& rtf, QTextDocument& document);
// A value read from a database field: characters outside ASCII (which RTF writers
// escape, but hand-edited values may hold) are taken as they are.
Status readRtf(const QString& rtf, QTextDocument& document);

// The plain text of a rich value (paragraphs separated by "\n"); a value that is not
// RTF is returned as it is, since rich fields may hold plain text written earlier.
QString rtfToPlainText(const QString& value);
// The value as HTML (for reports and mail bodies); plain text is escaped.
QString rtfToHtml(const QString& value);

} // namespace velmora::richtext
