#pragma once
// The designed columns of a list grid: which field each shows, with which caption,
// width, visibility, editor item (the shared editor definitions qCheckBox, qMoney,
// qPercent2d...), sort and filter. Lists design them, the field catalogue adapts them,
// layout.ini stores them, and the grid view shows them over a ServerModeSource.

#include "forms/server_mode_source.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace velmora::forms {

struct GridColumn {
    QString name;       // component name, unique in its view ("cxGrid1ServerModeTableView1Nombre")
    QString fieldName;  // column of the list query; empty for an unbound column
    QString caption;    // shown (before translation); the field name when empty
    bool visible = true;
    int width = -1;     // pixels; -1 lets the view choose
    QString repositoryItem; // "qCheckBox", "qMoney", "qMoneyTotal", "qPercent2d", "qFloat", "qDate"...
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    int sortIndex = -1; // position among the sorted columns; -1 = not sorted
    QString filterText; // case-insensitive "contains" filter; empty = none

    // A column that shows looked-up text instead of the stored value (a payment method's
    // Nombre for ID_FORMAS_PAGO): either `lookupSql`, a query whose first column is the
    // stored value and whose second is the text shown (the view reads it once when the
    // column is shown), or `displayText`, which wins when set. Neither is stored in
    // layout.ini: the list recreates them each time it is built.
    QString lookupSql;
    std::function<QString(const QVariant&)> displayText;

    QString shownCaption() const { return caption.isEmpty() ? fieldName : caption; }
};

using GridColumns = QList<GridColumn>;

// Index of the column by component name / by field (both ignore case); -1 when absent.
int findColumnByName(const GridColumns& columns, const QString& name);
int findColumnByField(const GridColumns& columns, const QString& fieldName);

// The component name a column of `viewName` gets for `fieldName`.
QString columnNameFor(const QString& viewName, const QString& fieldName);

// Adds a column for every field that no column shows yet, in field order, hidden
// unless `visible`; existing columns keep their settings. Returns how many were added.
int AddAllFieldsToQueries(GridColumns& columns, const QStringList& fieldNames, const QString& viewName,
                          bool visible = false);

// Gives every column bound to a Yes/No field of the source the qCheckBox item (the
// list's showing step), unless it already has an item.
void setBooleanCheckBoxes(GridColumns& columns, const ServerModeSource& source);

// The sort of the columns, by sortIndex, as the source takes it.
QList<SortSpec> sortSpecsOf(const GridColumns& columns);
// Marks the columns from a sort order (other columns lose their sort).
void applySortSpecs(GridColumns& columns, const QList<SortSpec>& specs);

} // namespace velmora::forms
