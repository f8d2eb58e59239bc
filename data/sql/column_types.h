#pragma once
// The one place that maps the Access column types to what each backend stores, and
// back. The CREATE/ALTER translation uses declaredType(); the schema reader uses
// kindFromDeclaredType() on what the backend reports, so a column created as MEMO
// is read back as Memo, a BIT as Boolean and a COUNTER as Counter.
//
// Stored forms (both backends keep the same values):
//   Kind      SQLite declared type                    PostgreSQL type
//   Text(n)   VARCHAR(n)                              VARCHAR(n)
//   Memo      TEXT                                    TEXT
//   Integer   INT                                     INTEGER
//   Counter   INTEGER PRIMARY KEY AUTOINCREMENT (key) SERIAL
//             COUNTER (not the key: no numbering)
//   Float     DOUBLE                                  DOUBLE PRECISION
//   Currency  CURRENCY                                vel_currency (domain over NUMERIC(19,4))
//   DateTime  DATETIME (text 'yyyy-MM-dd hh:mm:ss')   TIMESTAMP
//   Boolean   BOOLEAN (0/1, NOT NULL DEFAULT 0)       vel_yesno (domain over SMALLINT, 0/1)
//   Binary    BLOB                                    BYTEA
// Values (the same on both backends, so results compare equal):
//   - Yes/No is stored 1 (true) or 0 (false), never Null. The literals true/false are
//     written 1/0; a comparison with a truth value becomes a test against 0
//     (X = true -> X <> 0, X = false -> X = 0), and so does X = -1 when X is a Yes/No
//     column, so Access's -1 and the stored 1 mean the same. Writing -1 into a Yes/No
//     column (SET, VALUES, DEFAULT) stores 1. A Yes/No used alone as a condition is X <> 0.
//   - Dates: SQLite keeps the text 'yyyy-MM-dd hh:mm:ss' (so text order is date order);
//     PostgreSQL a TIMESTAMP. #yyyy-mm-dd#, #mm/dd/yyyy [hh:nn[:ss] [AM|PM]]# become
//     '2016-03-07 00:00:00' / TIMESTAMP '2016-03-07 00:00:00'; a time alone falls on
//     30/12/1899 as in Access.
//   - Text order (ORDER BY) is by bytes on both: PostgreSQL gets COLLATE "C".
// On SQLite every text kind has TEXT affinity (a MEMO declared as such would get
// NUMERIC affinity and turn '0001' into 1). "INTEGER" is emitted only for a counter
// key, because only that spelling makes SQLite number the rows.

#include "data/sql/schema_info.h"

#include <QString>

namespace velmora::sql {

// An Access type as written in CREATE/ALTER TABLE ("VARCHAR", "MEMO", "COUNTER"...;
// any case). Unknown names give ColumnKind::Unknown.
ColumnKind kindFromAccessType(const QString& accessTypeName);

// The backend's column type for a kind. size: characters of a Text column (0 = 255).
// For a Counter on SQLite this is "INTEGER" (the caller adds PRIMARY KEY
// AUTOINCREMENT when it is the key) or "COUNTER" when notKey is true.
QString declaredType(ColumnKind kind, int size, Backend backend, bool notKey = false);

// The kind of a stored column. declared: SQLite's PRAGMA table_info type, or
// PostgreSQL's format_type(atttypid, atttypmod) (a domain may come schema-qualified).
// primaryKey: the column is (part of) the key; defaultExpr: PostgreSQL's column
// default (a nextval(...) default marks a counter). size receives the characters of
// a text column when given.
ColumnKind kindFromDeclaredType(const QString& declared, Backend backend, bool primaryKey = false,
                                const QString& defaultExpr = {}, int* size = nullptr);

} // namespace velmora::sql
