#pragma once
// Statements are written in the Access (Jet) dialect everywhere in the program and
// in users' scripts and templates; this turns one statement into the backend's SQL.
// It tokenizes and parses; it never does blind text replacement. A construct it does
// not know passes through unchanged so that the database reports its own error.

#include "data/sql/schema_info.h"

#include <QString>
#include <QStringList>

namespace velmora::sql {

struct TranslateOptions {
    // `:NAME` becomes a positional `?` and NAME is listed in `parameters`. Off for
    // the schema-upgrade runner, where a colon is never a parameter.
    bool parseParameters = true;
};

struct TranslatedStatement {
    QString sql;              // ready for QSqlQuery::prepare on the backend
    QStringList parameters;   // names, in the order of the `?` placeholders (a name may repeat)
    bool returnsRows = false; // SELECT / UNION / TRANSFORM...
    bool isSchemaChange = false; // CREATE / ALTER / DROP: the caller refreshes its schema cache
    // "CREATE SEARCH INDEX ON [T]", the dialect's own statement for the trigram index of
    // a table (data/search_index.h): `sql` is empty and the database makes the index.
    QString searchIndexTable;
    // DROP TABLE [T] and ALTER TABLE [T] DROP COLUMN on SQLite: the table (as stored)
    // whose search index goes first, since its triggers would refuse the change.
    QString dropsFromTable;
};

// `schema` may be null: names then keep the spelling written and `+` is resolved by
// literal types only.
TranslatedStatement translateAccessSql(const QString& accessSql, Backend backend,
                                       const SchemaInfo* schema,
                                       const TranslateOptions& options = {});

} // namespace velmora::sql
