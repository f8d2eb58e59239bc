#pragma once
// Copies of the company database. Never a file copy of an open database: SQLite is
// copied page by page through its backup API from a consistent snapshot, PostgreSQL
// table by table inside one read transaction into an SQLite file of the same name.
// The copy is made under a temporary name and renamed at the end, so a failed copy
// never leaves a partial file behind, and an older copy of that name survives it.

#include "data/database.h"
#include "data/result.h"

#include <QDate>
#include <QString>

namespace velmora {

Status copyDatabase(Database& db, const QString& destination);

// Copies an SQLite database file (open elsewhere or not) to `destination`.
Status copySqliteFile(const QString& source, const QString& destination);

// Refuses a database that lacks tables the schema version of `previousCopy` promises:
// an empty file standing in for the company must never replace its last good copy.
// Passes when there is no previous copy.
Status checkCopySource(Database& db, const QString& previousCopy);

// The daily copy last.mdb: due when it is missing or its file date is not `today`; never
// made over a copy whose schema has tables `db` lacks (checkCopySource).
// Returns true when a copy was made (its file date then set to today at 00:00).
Result<bool> makeDailyCopy(Database& db, const QString& dataFolder, const QDate& today);

// dd-mm-yyyy.mdb in `folder` (created when missing); a copy of the same day is replaced.
// Returns the path written.
Result<QString> makeNumberedBackup(Database& db, const QString& folder, const QDate& today);

} // namespace velmora
