/*
 * Finds, adds and sorts the designed columns of a list grid, editing a GridColumns list in place.
 * Both lookups ignore case and return the first match or -1. AddAllFieldsToQueries relies on the
 * field lookup, so a field that a column already shows is never added twice. The sort lives on
 * each column as sortIndex and sortOrder, and sortSpecsOf and applySortSpecs convert it to and
 * from a SortSpec list.
 */
#include "forms/grid_columns.h"

#include <algorithm>

namespace velmora::forms {

int findColumnByName(const GridColumns& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int findColumnByField(const GridColumns& columns, const QString& fieldName)
{
    // An empty field name would match every unbound column, so it matches none.
    if (fieldName.isEmpty())
        return -1;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString columnNameFor(const QString& viewName, const QString& fieldName)
{
    return viewName + fieldName;
}

int AddAllFieldsToQueries(GridColumns& columns, const QStringList& fieldNames, const QString& viewName, bool visible)
{
    int added = 0;
    for (const QString& field : fieldNames) {
        if (findColumnByField(columns, field) >= 0)
            continue;
        GridColumn c;
        // For view "V" and field "Nombre" the name is "VNombre"; if a column already has that name
        // (ignoring case), it becomes "VNombre2", then "VNombre3", until it is free.
        c.name = columnNameFor(viewName, field);
        // A designed unbound column may already carry that name.
        for (int n = 2; findColumnByName(columns, c.name) >= 0; ++n)
            c.name = columnNameFor(viewName, field) + QString::number(n);
        c.fieldName = field;
        c.caption = field;
        c.visible = visible;
        columns.append(c);
        ++added;
    }
    return added;
}

void setBooleanCheckBoxes(GridColumns& columns, const ServerModeSource& source)
{
    for (GridColumn& c : columns) {
        if (c.fieldName.isEmpty() || !c.repositoryItem.isEmpty())
            continue;
        // Only a field that the source knows and classes as Boolean gets the check box; a column
        // that already has an item keeps it.
        if (source.fieldIndex(c.fieldName) >= 0 && source.fieldClass(c.fieldName) == FieldClass::Boolean)
            c.repositoryItem = QStringLiteral("qCheckBox");
    }
}

QList<SortSpec> sortSpecsOf(const GridColumns& columns)
{
    QList<const GridColumn*> sorted;
    for (const GridColumn& c : columns)
        if (c.sortIndex >= 0 && !c.fieldName.isEmpty())
            sorted.append(&c);
    // A stable sort keeps columns with equal sortIndex in column order; unbound columns were left
    // out above because the source sorts by field.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const GridColumn* a, const GridColumn* b) { return a->sortIndex < b->sortIndex; });
    QList<SortSpec> specs;
    for (const GridColumn* c : sorted)
        specs.append({c->fieldName, c->sortOrder});
    return specs;
}

void applySortSpecs(GridColumns& columns, const QList<SortSpec>& specs)
{
    // Clearing first makes the specs the whole sort. A spec naming no column is skipped, which
    // leaves a gap: specs A, X, B with X absent give A=0 and B=2.
    for (GridColumn& c : columns)
        c.sortIndex = -1;
    for (int i = 0; i < specs.size(); ++i) {
        const int at = findColumnByField(columns, specs[i].field);
        if (at < 0)
            continue;
        columns[at].sortIndex = i;
        columns[at].sortOrder = specs[i].order;
    }
}

} // namespace velmora::forms
