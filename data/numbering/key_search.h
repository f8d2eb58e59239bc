#pragma once
// Finding the greatest of the longest keys of a column quickly. Issuing a key needs
// "the greatest key among the longest ones that match a pattern"; written as
// MAX(LEN()) and then MAX() this reads the whole table twice. With an index on
// (LENGTH(key), key) the same answer comes from a few index seeks: walk the distinct
// key lengths downwards and, for each, ask for the greatest matching key of that
// length, narrowed to index ranges when the pattern is a plain prefix.

#include "data/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

class Database;

// Creates, once per process and database, the index on (LENGTH(field), field) that the
// quick search needs. Table and column must exist. The index is created inside a
// savepoint, so a failure (a read-only file, a role without rights) leaves the
// caller's transaction usable; the Error tells why.
Status ensureKeyLengthIndex(Database& db, const QString& table, const QString& field);

namespace numbering {

// Table and column as the schema spells them; anything else is refused before it can
// reach a statement.
struct KeyColumn {
    QString table;
    QString field;
};
Result<KeyColumn> resolveKeyColumn(Database& db, const QString& table, const QString& field);

// The pattern "prefix%" with no other wildcard, as the prefix; nullopt for any other
// pattern. An empty pattern is the empty prefix (every key).
std::optional<QString> plainPrefix(const QString& likePattern);

// The keys of one column, searched by length (longest first) and, within a length,
// from the greatest down, in the database's own ordering and with its own LIKE.
class KeySearch {
public:
    KeySearch(Database& db, KeyColumn column);

    // Whether key ranges in the database's ordering hold exactly the keys that begin
    // with a text (true for SQLite's collations and PostgreSQL's "C" family; false for
    // linguistic collations, where punctuation is ignored in the first pass).
    bool rangesUsable() const { return m_rangesUsable; }

    // The greatest key length, or the greatest below `below`; nullopt when none.
    Result<std::optional<int>> longestLength(std::optional<int> below = std::nullopt);

    // The greatest key of `length` that is >= lo, < hi (each skipped when empty) and
    // LIKE `likePattern` (skipped when empty); nullopt when none.
    Result<std::optional<QString>> greatestKey(int length, const QString& lo, const QString& hi,
                                               const QString& likePattern);

    // Every spelling of `prefix` that the database's case-blind LIKE may match
    // ("26f" -> "26f", "26F"), or an empty list when there are too many to search
    // one by one or a character has no successor to close its range.
    static QStringList caseVariants(const QString& prefix);
    // The smallest text greater than every text that begins with `prefix` (its last
    // character raised by one), or empty when there is none.
    static QString rangeEnd(const QString& prefix);

    // Greatest of the longest keys that match the plain prefix `prefix` (a LIKE of
    // prefix + "%"): the quick form of the two-statement scan.
    Result<std::optional<QString>> lastKeyWithPrefix(const QString& prefix);

private:
    Database& m_db;
    KeyColumn m_column;
    bool m_rangesUsable = true;
};

} // namespace numbering
} // namespace velmora
