#pragma once
// The editors and grid columns generated from the field catalogue (table CAMPOS).
//
// CreateRelatedComponents builds one data-aware control per catalogue row of `table`,
// owned by `window`, named as other parts of the program find them ("<T><C>", the
// lookup query "<T><C>Q", the XML lookup cache "<T><C>QCDS", the panels "<T><C>PL",
// the browser "<T><C>WB", the nested grid's "<T><C>CDS"...), and places each in the
// layout item "Layout<control name>" when the layout already has one (a designed or
// restored place) or in a new group appended to the root group. Lookup queries take
// their ":Name" parameters from the current record of `lookupMaster` (the editor's
// DataSourceMaster). Generation stops at the first row whose SQL or column fails and
// returns that error.
//
// AddFieldsToGrid adapts the columns of a detail grid (a view whose model answers
// kFieldNameRole in its horizontal header) to the catalogue rows of its table. The
// caller restores the grid's stored layout first.
//
// AddAllFieldsToQueries gives the list grids of a list window every column of their
// query and the catalogue's captions and editors, when any catalogue row's table
// begins with the window's table name.

#include "data/result.h"
#include "forms/data_source.h"

#include <QString>

class QTableView;
class QWidget;

namespace velmora {
class Database;
}

namespace velmora::forms {

class LayoutControl;

// The header role through which a detail grid's model names the field of a column.
inline constexpr int kFieldNameRole = Qt::UserRole + 40;

Status CreateRelatedComponents(QWidget* window, Database& db, const QString& table, DataSource* source,
                               LayoutControl* layout, DataSource* lookupMaster);

// `gridSource` is the grid's own data source (master of its XML lookups' queries).
Status AddFieldsToGrid(QWidget* window, Database& db, QTableView* view, const QString& table,
                       DataSource* gridSource);

Status AddAllFieldsToQueries(QWidget* window, Database& db, const QString& table);

} // namespace velmora::forms
