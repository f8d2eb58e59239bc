/*
 * Keeps the Posicion numbers of a document's lines in order. Every change goes through renumber,
 * which walks a cloned cursor over the same rows and edits and posts only the lines whose position
 * actually changes. closePositionGap, moveLinePosition and numberEmptyPositions differ only in the
 * function they hand it. nextLinePosition reads the stored rows directly and moves no cursor.
 */
#include "documents/line_positions.h"

#include "data/localization/shown_text.h"
#include "data/recordset/field.h"

#include <algorithm>
#include <functional>

namespace velmora::documents {

using recordset::Field;
using recordset::RecordSet;

namespace {

// A null field, or one whose integer conversion gives nothing, counts as position 0, which
// numberEmptyPositions treats as unnumbered.
int positionOf(const Field& f)
{
    if (f.isNull())
        return 0;
    auto v = f.asInteger();
    return v ? int(*v) : 0;
}

// Calls `change` on every line through a second cursor; it returns the new position
// of the line, or nullopt to leave it. The number of lines changed.
Result<int> renumber(RecordSet& lines, const std::function<std::optional<int>(int position)>& change)
{
    int changed = 0;
    // An inactive set, or one without a Posicion field, changes nothing and reports 0 rather than
    // an error.
    if (!lines.active() || !lines.findField(kPosicion))
        return changed;
    std::unique_ptr<RecordSet> other = lines.cloneCursor();
    Field* pos = other->findField(kPosicion);
    for (Status s = other->first(); s.ok() && !other->eof(); s = other->next()) {
        const std::optional<int> to = change(positionOf(*pos));
        // Lines the function leaves, or would give their own position again, are neither edited
        // nor counted.
        if (!to || *to == positionOf(*pos))
            continue;
        // The first failing edit, set or post ends the walk with its error; lines posted before it
        // keep their new positions.
        if (Status e = other->edit(); !e)
            return e.error();
        if (Status e = pos->setAsInteger(*to); !e)
            return e.error();
        if (Status e = other->post(); !e)
            return e.error();
        ++changed;
    }
    return changed;
}

} // namespace

int nextLinePosition(const RecordSet& lines)
{
    const int index = recordset::indexOfField(lines.fieldDefs(), kPosicion);
    if (!lines.active() || index < 0 || !lines.store())
        return 1;
    int highest = 0;
    for (const recordset::Row& row : lines.store()->rows) {
        const QVariant& v = row.values.value(index);
        // Null positions are skipped, so a document with no rows or only null positions gives 1.
        if (!v.isNull())
            highest = std::max(highest, v.toInt());
    }
    return highest + 1;
}

Result<int> closePositionGap(RecordSet& lines, int removed)
{
    return renumber(lines, [removed](int p) -> std::optional<int> {
        // Example: removing 3 from 1,2,4,5 gives 1,2,3,4; positions at or below 3 stay as they
        // are.
        if (p > removed)
            return p - 1;
        return std::nullopt;
    });
}

Result<int> moveLinePosition(RecordSet& lines, int from, int to)
{
    // The same position is no move, so 0 lines changed.
    if (from == to)
        return 0;
    bool haveFrom = false, haveTo = false;
    (void)renumber(lines, [&](int p) -> std::optional<int> {
        haveFrom = haveFrom || p == from;
        haveTo = haveTo || p == to;
        return std::nullopt;
    });
    // The error names the missing position, and names `from` when both are missing.
    if (!haveFrom || !haveTo)
        return Error(VTEXT("No hay ninguna línea en la posición %1."), {QString::number(haveFrom ? to : from)});
    // One line moves: the first that holds `from` (positions are unique when kept here).
    bool moved = false;
    return renumber(lines, [&](int p) -> std::optional<int> {
        if (p == from && !moved) {
            moved = true;
            return to;
        }
        // Example: moving 5 to 2 turns 2,3,4 into 3,4,5 and the dragged line takes 2; moving 2 to
        // 5 turns 3,4,5 into 2,3,4.
        if (to < from && p >= to && p < from)
            return p + 1;
        if (to > from && p > from && p <= to)
            return p - 1;
        return std::nullopt;
    });
}

Result<int> numberEmptyPositions(RecordSet& lines)
{
    int next = 0;
    return renumber(lines, [&next](int p) -> std::optional<int> {
        if (p != 0)
            return std::nullopt;
        // Example: positions 3,0,7,0 in cursor order become 3,1,7,2, since next counts only the
        // zero lines.
        return ++next;
    });
}

} // namespace velmora::documents
