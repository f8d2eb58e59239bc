#pragma once
// Positions of a document's lines. `Posicion` numbers the lines 1..n in the order the
// document shows them: a new line goes after the highest, deleting one closes the gap,
// a dragged line takes the place of the line it is dropped on, and lines stored
// without a position are numbered when the document is opened.
//
// Other lines are changed through a second cursor over the same rows, so the line the
// user is on stays current and no line is posted on its behalf.

#include "data/recordset/record_set.h"
#include "data/result.h"

namespace velmora::documents {

inline const QString kPosicion = QStringLiteral("Posicion");

// The smallest number greater than every position (1 for a document without lines).
int nextLinePosition(const recordset::RecordSet& lines);

// Each returns how many lines it changed.

// Every line whose position is greater than `removed` moves one up.
Result<int> closePositionGap(recordset::RecordSet& lines, int removed);

// The line at position `from` takes position `to`; the lines from `to` up to the
// dragged line's old place move one place toward it. Dropping on a line above puts
// the dragged line in front of it, dropping on one below puts it behind.
// Positions that no line holds are an Error.
Result<int> moveLinePosition(recordset::RecordSet& lines, int from, int to);

// Lines whose position is 0 or empty get 1, 2, 3... in their present order (the
// count advances only on such lines); the others keep theirs.
Result<int> numberEmptyPositions(recordset::RecordSet& lines);

} // namespace velmora::documents
