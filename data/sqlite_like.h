#pragma once
// Jet's LIKE ignores letter case for every letter ("peña" matches "PEÑA"); SQLite's
// built-in one only folds ASCII. This replaces like() on a connection with a matcher
// that folds Unicode case, keeping '%', '_' and ESCAPE as SQLite defines them.

#include <QString>

struct sqlite3;

namespace velmora {

bool likeMatch(const QString& pattern, const QString& text, QChar escape = QChar());
void installUnicodeLike(sqlite3* handle);

} // namespace velmora
