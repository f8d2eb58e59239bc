#pragma once
// ExportGrid: the user picks a file and a format, and the grid's rows are written as
// the grid shows them (visible columns in their shown order, texts as painted by the
// columns' delegates). A cancelled dialog is a success that writes nothing.

#include "data/result.h"
#include "forms/grid_export.h"

class QTableView;
class QWidget;

namespace velmora::forms {

// What the grid shows: visible columns in visual order with their widths and
// alignments, every row (rows a lazy model has not fetched yet are fetched first).
ExportTable exportTableOf(QTableView* view);

Status ExportGrid(QTableView* grid, QWidget* parent = nullptr);

} // namespace velmora::forms
