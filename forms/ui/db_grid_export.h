#pragma once
// ExportGrid: the user picks a file and a format (Excel workbook, HTML page, UTF-8 text
// with "," between values, or XML) in the save dialog "Exportar datos", which asks
// before overwriting, and the grid's rows are written as the grid shows them (visible
// columns in their shown order, texts as painted by the columns' delegates). A
// cancelled dialog is a success that writes nothing.

#include "data/result.h"
#include "forms/grid_export.h"

class QTableView;
class QWidget;

namespace velmora::forms {

// What the grid shows: visible columns in visual order with their widths and
// alignments, every row (rows a lazy model has not fetched yet are fetched first).
ExportTable exportTableOf(QTableView* view);

// `suggestedName` fills the file name box (without a suffix: the format adds it).
Status ExportGrid(QTableView* grid, QWidget* parent = nullptr, const QString& suggestedName = {});

} // namespace velmora::forms
