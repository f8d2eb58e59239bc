#pragma once
// Access's scalar and aggregate functions in the backend's SQL. Simple ones become
// built-in expressions; the rest call the vel_* support functions that
// backend_functions.h installs on each connection.

#include "data/sql/schema_info.h"
#include "data/sql/value_type.h"

#include <QString>

#include <vector>

namespace velmora::sql {

struct SqlArg {
    QString sql;       // already translated; safe to embed as an operand
    ValueType type = ValueType::Unknown;
};

struct MappedFunction {
    QString sql;
    ValueType type = ValueType::Unknown;
};

// upperName: the function's name upper-cased, without a trailing '$' (Mid$ is Mid).
// Returns false when the name is not one we translate or the argument count does not
// fit; the caller then writes the call as it was.
bool mapAccessFunction(const QString& upperName, const std::vector<SqlArg>& args, Backend backend,
                       MappedFunction* out);

// A date written as #...# (the text between the hashes) as stored text
// "yyyy-MM-dd hh:mm:ss", or empty when it is not a date Access would accept.
QString normalizeAccessDate(const QString& literal);

} // namespace velmora::sql
