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

// Parameters are written as markers while a statement is built, because parts of it
// are emitted out of textual order; this turns them into `?` in final order.
QString parameterMarker(int index);
QString resolveParameterMarkers(const QString& sql, const QStringList& names, QStringList* ordered);

} // namespace velmora::sql
