#pragma once
// Code pages of RTF text: the document's \ansicpg, a font's \fcharset or \cpg. Text
// bytes written as \'xx (and raw bytes above 127 in sloppy files) are decoded through
// the code page of the font in force.

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora::richtext {

// The Windows code page of a \fcharset value, as Windows maps it (0, ANSI, is
// Windows-1252 whatever \ansicpg says); 0 when the charset means "the document's
// code page" (1, DEFAULT_CHARSET; 2, symbol) or is unknown.
int codePageOfCharset(int charset);

// True for the double-byte code pages (932, 936, 949, 950), where a trail byte may be
// a plain ASCII character.
bool isDoubleByteCodePage(int codePage);

// Decodes bytes of `codePage`; undecodable bytes become U+FFFD, never lost silently
// to an empty result. Unknown code pages fall back to Windows-1252.
QString decodeCodePage(const QByteArray& bytes, int codePage);

// The Windows-1252 byte of `c`, if it has one (what the writer puts in \'xx).
std::optional<unsigned char> toWindows1252(QChar c);

} // namespace velmora::richtext
