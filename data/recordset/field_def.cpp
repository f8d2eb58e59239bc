/*
 * Gives each field kind its display name, sorts kinds into text, numeric and date families,
 * converts kinds to and from database column kinds, and finds a field by name. The two conversions
 * are not inverses: LargeInt, Date and Time are written as Integer or DateTime columns and come
 * back as Integer or DateTime. Nested becomes Unknown, which reads back as String.
 */
#include "data/recordset/field_def.h"

namespace velmora::recordset {

// Nested is named "DataSet", matching the client dataset's field class rather than the enum. A
// value outside the enum falls through the switch and gives an empty string.
QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::String: return QStringLiteral("String");
    case FieldKind::Memo: return QStringLiteral("Memo");
    case FieldKind::Integer: return QStringLiteral("Integer");
    case FieldKind::LargeInt: return QStringLiteral("LargeInt");
    case FieldKind::AutoInc: return QStringLiteral("AutoInc");
    case FieldKind::Float: return QStringLiteral("Float");
    case FieldKind::Currency: return QStringLiteral("Currency");
    case FieldKind::Boolean: return QStringLiteral("Boolean");
    case FieldKind::Date: return QStringLiteral("Date");
    case FieldKind::Time: return QStringLiteral("Time");
    case FieldKind::DateTime: return QStringLiteral("DateTime");
    case FieldKind::Blob: return QStringLiteral("Blob");
    case FieldKind::Nested: return QStringLiteral("DataSet");
    }
    return {};
}

bool isTextKind(FieldKind kind)
{
    return kind == FieldKind::String || kind == FieldKind::Memo;
}

// Boolean is not numeric here, and neither are the date kinds.
bool isNumericKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::AutoInc:
    case FieldKind::Float:
    case FieldKind::Currency:
        return true;
    default:
        return false;
    }
}

bool isDateKind(FieldKind kind)
{
    return kind == FieldKind::Date || kind == FieldKind::Time || kind == FieldKind::DateTime;
}

// Unknown, and any value the switch does not list, reads as String, so an unrecognized column is
// still shown as text.
FieldKind kindFromColumn(sql::ColumnKind kind)
{
    switch (kind) {
    case sql::ColumnKind::Text: return FieldKind::String;
    case sql::ColumnKind::Memo: return FieldKind::Memo;
    case sql::ColumnKind::Integer: return FieldKind::Integer;
    case sql::ColumnKind::Counter: return FieldKind::AutoInc;
    case sql::ColumnKind::Float: return FieldKind::Float;
    case sql::ColumnKind::Currency: return FieldKind::Currency;
    case sql::ColumnKind::DateTime: return FieldKind::DateTime;
    case sql::ColumnKind::Boolean: return FieldKind::Boolean;
    case sql::ColumnKind::Binary: return FieldKind::Blob;
    case sql::ColumnKind::Unknown: return FieldKind::String;
    }
    return FieldKind::String;
}

// Date and Time both become DateTime, so Database::fromStorage converts their stored values as
// date-times.
sql::ColumnKind columnKindOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::String: return sql::ColumnKind::Text;
    case FieldKind::Memo: return sql::ColumnKind::Memo;
    case FieldKind::Integer:
    case FieldKind::LargeInt: return sql::ColumnKind::Integer;
    case FieldKind::AutoInc: return sql::ColumnKind::Counter;
    case FieldKind::Float: return sql::ColumnKind::Float;
    case FieldKind::Currency: return sql::ColumnKind::Currency;
    case FieldKind::Boolean: return sql::ColumnKind::Boolean;
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: return sql::ColumnKind::DateTime;
    case FieldKind::Blob: return sql::ColumnKind::Binary;
    case FieldKind::Nested: return sql::ColumnKind::Unknown;
    }
    return sql::ColumnKind::Unknown;
}

// Linear scan that returns the first match. When two names differ only in case, the earlier one
// wins. An empty defs gives -1.
int indexOfField(const FieldDefs& defs, const QString& name)
{
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace velmora::recordset
