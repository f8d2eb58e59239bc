#pragma once
// A document as text, one line per paragraph and one per run, listing only what rich
// fields keep (alignment, list, font, size, colours, styles): golden files compare
// against it and a failed comparison reads as a diff.

#include <QString>

class QTextDocument;

namespace velmora::richtext::test {

QString dumpDocument(const QTextDocument& document);

} // namespace velmora::richtext::test
