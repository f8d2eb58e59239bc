#pragma once
// How each Access column type is declared on each backend, and how a declared type
// read back from the catalogue maps to its Access kind. Both directions live here so
// they cannot drift apart.
//
// SQLite: VARCHAR(n) (TEXT affinity), LONGTEXT for memos (a MEMO declaration would get
// NUMERIC affinity and turn '0001' into 1), INTEGER, DOUBLE, CURRENCY, DATETIME (values
// stored as 'yyyy-MM-dd hh:mm:ss' text), BIT (0/1, NOT NULL DEFAULT 0), BLOB; a counter is
// INTEGER PRIMARY KEY AUTOINCREMENT.
// PostgreSQL: varchar(n), text, integer, double precision, numeric(19,4), timestamp,
// smallint for Yes/No (0/1, NOT NULL DEFAULT 0), bytea, serial.

#include "data/sql/schema_info.h"

#include <QString>

namespace velmora::sql {

// Access type name as written in a statement ("VARCHAR", "MEMO", "COUNTER"...) to its kind.
// Unknown names give ColumnKind::Unknown.
ColumnKind kindFromAccessType(const QString& accessTypeName);

// A declared type as the catalogue reports it (PRAGMA table_info / information_schema,
// with "(n)" appended for sized texts) to its kind; *size gets the text size when given.
ColumnKind kindFromDeclaredType(const QString& declared, Backend backend, int* size = nullptr);

// The backend's declaration for a column of that kind (without NOT NULL/DEFAULT).
QString declaredType(ColumnKind kind, int size, Backend backend);

} // namespace velmora::sql
