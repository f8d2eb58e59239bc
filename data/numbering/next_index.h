#pragma once
// The next key after a given one, as text. Keys are texts (usually zero-padded
// digits, or a prefix followed by digits) and the program issues them itself.
//
// Cases the plain rules leave open, and what we do:
//  - A key with no digit at all ("ABC"): there is no number to raise, and giving the
//    same key back would make every caller retry the same duplicate forever. We append
//    "1" ("ABC" -> "ABC1"); the result is longer, so the longest-key rule of
//    qGetNextDataBaseId picks it up and the sequence goes on ("ABC2", ...).
//  - A digit part that grows when raised inside a key with other characters
//    ("A99" -> digits "100"): the extra leading digit is inserted where the first digit
//    was ("A99" -> "A100", "P9B9" -> "P10B0"). No digit is ever dropped.
//  - A digit part too large for a 64-bit integer (or whose successor would be): a
//    conversion Error; the key is never cut or wrapped.

#include "data/result.h"

#include <QString>

namespace velmora {

// `current` read as a 64-bit integer plus one, padded with "0" in front to `digits`
// characters (a longer number is kept whole). Empty `current` gives an empty text.
// Anything but an optional sign and decimal digits is a conversion Error.
Result<QString> qGetNextIndex(const QString& current, int digits);

// The key that follows `current`: all-digit keys keep their width when they start with
// "0" ("000041" -> "000042") and grow freely otherwise ("999" -> "1000"); in a mixed key
// every digit counts as one number and the non-digits stay in place
// ("16F00041" -> "16F00042", "A-099" -> "A-100", "P7B9" -> "P8B0").
Result<QString> qGetNextStringIndex(const QString& current);

} // namespace velmora
