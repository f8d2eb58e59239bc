#pragma once
// What a list grid shows of its source: captions of the designed columns, values
// formatted by their repository item (check marks, money, percent, dates: the
// program's Spanish formats, never the system locale's), and
// looked-up text for lookup columns. A pass-through proxy: rows and columns are the
// source's own, so the view's sections are the source's fields.

#include "forms/grid_columns.h"

#include <QHash>
#include <QIdentityProxyModel>

#include <functional>

namespace velmora::forms {

class GridPresentationModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    using Localize = std::function<QString(const QString&)>;

    explicit GridPresentationModel(QObject* parent = nullptr);

    // Columns by field; sections of fields without a column show the field name.
    void setColumns(const GridColumns& columns);
    void setLocalize(Localize localize);
    // Stored value (as text) → shown text, for a lookup column of `fieldName`.
    void setLookup(const QString& fieldName, QHash<QString, QString> texts);
    bool hasLookup(const QString& fieldName) const;

    // The designed column shown in a section, or null.
    const GridColumn* columnAt(int section) const;

    // The text a value takes in a column (also used to fit column widths).
    QString displayText(int section, const QVariant& value) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    int rebuildMap() const;
    bool isCheckColumn(int section) const;

    GridColumns m_columns;
    Localize m_localize;
    QHash<QString, QHash<QString, QString>> m_lookups; // folded field → texts
    mutable QHash<int, int> m_columnOfSection;          // section → index in m_columns
    mutable int m_mappedColumns = -1;
};

} // namespace velmora::forms
