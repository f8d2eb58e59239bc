#pragma once
// Writes a parsed Access statement in the backend's SQL: names resolved to their
// stored spelling, operators and functions mapped, `SELECT *` over a join expanded.

#include "data/sql/schema_info.h"
#include "data/sql/sql_ast.h"

#include <QString>
#include <QStringList>

namespace velmora::sql {

struct EmittedStatement {
    QString sql;
    QStringList parameters;
    bool returnsRows = false;
    bool isSchemaChange = false;
};

EmittedStatement emitStatement(const Statement& statement, Backend backend, const SchemaInfo* schema);

// A name as the backend needs it: always double-quoted on PostgreSQL (case kept);
// bare on SQLite unless it is a keyword or not a plain word, then in brackets.
QString quoteIdentifier(const QString& name, Backend backend);

// The name an index is stored under. Access names an index within its table, both
// backends within the database, so the table's name goes in front. PostgreSQL keeps only
// the first 63 bytes of a name and would cut a longer one where two indexes of one table
// may still differ: such a name keeps its start and ends in a hash of the whole name.
QString storedIndexName(const QString& table, const QString& index, Backend backend);
// What the PostgreSQL server made of the whole name when it was given uncut: its first
// 63 bytes. Older companies hold their long-named indexes under this name.
QString serverCutIndexName(const QString& table, const QString& index);

// Parameters are written as markers while a statement is built, because parts of it
// are emitted out of textual order; this turns them into `?` in final order.
QString parameterMarker(int index);
QString resolveParameterMarkers(const QString& sql, const QStringList& names, QStringList* ordered);

} // namespace velmora::sql
