#pragma once
// The trigram index behind "contains" searches (quick search, advanced search): a
// LIKE '%text%' over a listed table is answered from it instead of reading every row.
//
// SQLite: an external-content FTS5 table "vel_fts_<table>" with the trigram tokenizer
// over the table's text columns, kept current by three triggers; the translator turns
// `column LIKE '%text%'` into a lookup of candidate rows in it AND the LIKE itself, so
// the result is the LIKE's own (see sql_emitter.cpp). PostgreSQL: a pg_trgm GIN index
// per text column, which ILIKE uses by itself. Where pg_trgm cannot be had, searches
// read the table as before; that is said once in the log and is never an error.
//
// Schema steps create it with the dialect's own statement "CREATE SEARCH INDEX ON [T]".

#include "data/result.h"

#include <QString>
#include <QStringList>

namespace velmora {

class Database;

// The columns of `table` an index would cover now: its text and memo columns whose
// names are plain words.
QStringList searchableColumns(Database& db, const QString& table);

// Makes (or remakes) the index of `table` over searchableColumns() and fills it from the
// existing rows. Runs inside the caller's transaction when there is one.
Status createSearchIndex(Database& db, const QString& table);

// Removes the index of `table` (nothing when it has none). On SQLite its triggers would
// stop a column of the table from being dropped, so that goes first.
Status dropSearchIndex(Database& db, const QString& table);

// Whether `table` has an index covering every column searchableColumns() lists; a
// column added after the index was made leaves it short.
bool searchIndexIsCurrent(Database& db, const QString& table);

// The pieces of a LIKE pattern the trigram index can look up: the runs of literal text
// between the wildcards '%' and '_' that hold three characters or more. Characters whose
// letter case the index may fold otherwise than LIKE does also end a run (letters newer
// than the index's case tables); empty when the index cannot narrow the search.
QStringList trigramSegments(const QString& likePattern);

} // namespace velmora
