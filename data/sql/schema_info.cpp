/*
 * Sorts column kinds into two groups: text covers fixed and long text, and numeric covers integer,
 * counter, float, currency and Yes/No.
 */
#include "data/sql/schema_info.h"

namespace velmora::sql {

bool isTextKind(ColumnKind k)
{
    return k == ColumnKind::Text || k == ColumnKind::Memo;
}

bool isNumericKind(ColumnKind k)
{
    switch (k) {
    case ColumnKind::Integer:
    case ColumnKind::Counter:
    case ColumnKind::Float:
    case ColumnKind::Currency:
    case ColumnKind::Boolean:
        return true;
    default:
        return false;
    }
}

} // namespace velmora::sql
