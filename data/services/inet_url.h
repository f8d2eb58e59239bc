#pragma once
// qGetInetURL: the text at a web address, optionally saved to a file. Used for the
// new-version notice and by user scripts; it must never hang the program or fail
// loudly: any network failure gives an empty text.

#include "data/result.h"

#include <QString>

namespace velmora {

// `encoding`: "ASCII", "ANSI", "UTF8", "Unicode" or "UTF7" (anything else: ASCII).
// The file, when named, is written atomically and only with a complete response.
// A file that cannot be written is the one error reported; network errors give "".
Result<QString> qGetInetURL(const QString& url, const QString& file, const QString& encoding,
                            int timeoutMs = 30000);

// Decoding of the response by the encoding names above.
QString decodeInetText(const QByteArray& bytes, const QString& encoding);

} // namespace velmora
