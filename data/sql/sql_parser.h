#pragma once
// Recursive-descent parser of the Access dialect statements the program and user
// scripts write. Returns nothing when a construct is not known, so that the caller
// falls back to a token-by-token pass-through and the database reports the error.

#include "data/sql/sql_ast.h"
#include "data/sql/sql_tokenizer.h"

#include <optional>

namespace velmora::sql {

std::optional<Statement> parseAccessStatement(const QList<Token>& tokens);

// Words that end an expression or a name list; never taken as bare column names or
// implicit aliases.
bool isReservedWord(const QString& word);

} // namespace velmora::sql
