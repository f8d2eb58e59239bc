#pragma once
// Text clean-up for bank files and XML, and tag replacement.

#include "data/result.h"

#include <QString>

namespace velmora {

// `text` without the separators people type inside account numbers: ".", "-", "/",
// "*" and spaces.
QString RemoveEspecialChars(const QString& text);

// `text` fit for a SEPA file or any XML text node: Spanish letters lose their accents
// ("ñ" -> "n", "Á" -> "A", "ç" -> "c"), "*" goes, "ª" and "º" become ".", and the five
// XML specials become entities ("&" first, so an entity is never escaped twice).
// Other characters ("ü", "€") are kept.
QString RemoveSpanishChars(const QString& text);

// The first `n` characters of `text` (all of it when shorter; nothing for n <= 0).
// Bank file fields have maximum lengths.
QString qSEPALen(const QString& text, int n);

// Every match of the regular expression `pattern` (case ignored), in order, replaces
// the first occurrence of the matched text (case ignored) in the result so far by
// `newValue`. A pattern that does not compile is an Error; empty matches replace nothing.
Result<QString> RemoveTag(const QString& text, const QString& pattern, const QString& newValue);

} // namespace velmora
