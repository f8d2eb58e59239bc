#pragma once
// File-level care of an SQLite company database: telling a copy of ours from any other
// file, putting a copy back, and compaction. Both rewrites hold the database's exclusive
// lock from the first read to the final rename, so no other program writes to a file
// that is about to be replaced, and they replace it only by renaming a complete,
// checked file over it: a failure or a killed process at any step leaves the database
// as it was, or the new one whole.
//
// The caller closes its own connection first; another program still connected makes
// both refuse.

#include "data/result.h"

#include <QString>

namespace velmora {

// What a chosen file holds.
enum class DatabaseFileKind {
    Missing,
    Jet,     // an Access database ("Standard Jet DB" at offset 4)
    SQLite,  // an SQLite database (not yet checked to be one of ours)
    Other,
};
DatabaseFileKind databaseFileKind(const QString& file);

// A file that can be restored over the company: an SQLite database that passes
// `PRAGMA integrity_check` and has a configuracion row with DBVersion. An Access file
// of the Windows edition is refused with a message that points to the import.
Status checkCompanyCopy(const QString& file);

// Puts `copy` (checked with checkCompanyCopy) in place of `database`; the replaced file
// is kept as `kept` (DB.mdb.bak).
Status restoreSqliteDatabase(const QString& copy, const QString& database, const QString& kept);

// Rewrites `database` compacted through `work` (temp.mdb): VACUUM INTO the work file,
// its integrity checked and flushed to disk, then renamed over the database.
Status compactSqliteDatabase(const QString& database, const QString& work);

} // namespace velmora
