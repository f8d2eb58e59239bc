#pragma once
// The next key of a table, derived from the keys already stored: the greatest among
// the longest keys that match a LIKE pattern, raised by qGetNextStringIndex. Taking the
// longest keys first makes "10" follow "9" when keys are not padded.
//
// Nothing is reserved: the caller writes its record promptly and, on a duplicate key
// (another writer was quicker), asks again.

#include "data/result.h"

#include <QString>

#include <optional>

namespace velmora {

class Database;

// The next key of `table`.`field` among the keys LIKE `contains` (Access LIKE: "%"
// wildcard, case ignored; empty means every key), or an empty text when no key
// matches so that the caller uses its own first key.
//
// A pattern that is a plain prefix ("26F%", or empty) is answered from the index on
// (LENGTH(key), key), created on first use by ensureKeyLengthIndex; the cost is a few
// index seeks per distinct key length, whatever the size of the table. Any other
// pattern, or a database where the index cannot be made, runs the two full statements
// (qGetNextDataBaseIdByScan). Both give the same key.
//
// The table and column must exist (an Error otherwise); the pattern is passed as a
// parameter, never spliced into the statement. Database errors reach the caller.
Result<QString> qGetNextDataBaseId(Database& db, const QString& table, const QString& field,
                                   const QString& contains = {});

// The stored key the next one is computed from, or nullopt when no key matches.
Result<std::optional<QString>> qGetLastDataBaseKey(Database& db, const QString& table, const QString& field,
                                                   const QString& contains = {});

// The same answers by the plain two statements ("SELECT MAX(LEN(key))" over the matching
// keys, then "SELECT MAX(key)" among those of that length). They read the whole table:
// the reference that the quick search is checked and measured against.
Result<std::optional<QString>> qGetLastDataBaseKeyByScan(Database& db, const QString& table, const QString& field,
                                                         const QString& contains = {});
Result<QString> qGetNextDataBaseIdByScan(Database& db, const QString& table, const QString& field,
                                         const QString& contains = {});

} // namespace velmora
