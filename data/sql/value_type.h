/*
 * Converts between the translator's value types and column kinds. The two mappings are not
 * inverses, because several kinds collapse into one value type.
 */
#pragma once
// The value type the translator infers for an expression: decides whether `+`
// concatenates, whether `/` needs a real operand, and which casts PostgreSQL needs.

#include "data/sql/schema_info.h"

namespace velmora::sql {

enum class ValueType { Unknown, Text, Integer, Real, Date, Boolean };

inline bool isNumber(ValueType t)
{
    // Boolean counts as a number, matching the 0/1 storage of Yes/No columns.
    return t == ValueType::Integer || t == ValueType::Real || t == ValueType::Boolean;
}

inline ValueType valueTypeOf(ColumnKind k)
{
    switch (k) {
    case ColumnKind::Text:
    case ColumnKind::Memo:
        return ValueType::Text;
    case ColumnKind::Integer:
    case ColumnKind::Counter:
        return ValueType::Integer;
    case ColumnKind::Float:
    case ColumnKind::Currency:
        return ValueType::Real;
    case ColumnKind::DateTime:
        return ValueType::Date;
    case ColumnKind::Boolean:
        return ValueType::Boolean;
    default:
        return ValueType::Unknown;
    }
}

inline ColumnKind columnKindOf(ValueType t)
{
    switch (t) {
    case ValueType::Text:
        // Text maps back to Memo, so no size is implied. Text and Memo both map to Text, and
        // Counter and Currency likewise come back as Integer and Float.
        return ColumnKind::Memo;
    case ValueType::Integer:
        return ColumnKind::Integer;
    case ValueType::Real:
        return ColumnKind::Float;
    case ValueType::Date:
        return ColumnKind::DateTime;
    case ValueType::Boolean:
        return ColumnKind::Boolean;
    default:
        return ColumnKind::Unknown;
    }
}

} // namespace velmora::sql
