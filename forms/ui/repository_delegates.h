#pragma once
// Item delegates for grid columns by repository item name: cells shown by the item's
// display format ("1.234,50 €", "21 %", dd/MM/yyyy) and edited with the item's editor
// (Spanish number text, a date editor, a drop-down memo); a fixed-list combo column and a
// lookup column that shows the list text of the stored key. All of them paint the
// focused row as every grid does (qGridCustomDrawCell).

#include "data/recordset/record_set.h"
#include "forms/edit_repository.h"
#include "forms/grid_columns.h"
#include "forms/ui/grid_cell_painter.h"

#include <QPointer>

namespace velmora::forms {

class RepositoryDelegate : public GridCellDelegate {
    Q_OBJECT
public:
    RepositoryDelegate(const QString& item, QObject* parent = nullptr);
    QString item() const { return m_item; }

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QString m_item;
};

// "ComboBox" columns and catalogue lists: only an entry of the list (or nothing).
class ComboDelegate : public GridCellDelegate {
    Q_OBJECT
public:
    ComboDelegate(const QStringList& entries, QObject* parent = nullptr);
    QStringList entries() const { return m_entries; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_entries;
};

// Lookup columns: the cell holds a key and shows the list column of its row; the editor
// offers the list's rows and writes the chosen key (a text no row has is not written).
class LookupDelegate : public GridCellDelegate {
    Q_OBJECT
public:
    LookupDelegate(recordset::RecordSet* list, const QString& keyField, const QString& listField,
                   QObject* parent = nullptr);
    recordset::RecordSet* list() const { return m_list; }
    QString keyField() const { return m_keyField; }
    QString listField() const { return m_listField; }

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QPointer<recordset::RecordSet> m_list;
    QString m_keyField;
    QString m_listField;
};

// For ServerModeGridView::setColumnDelegateFactory: a RepositoryDelegate for a column
// whose item the repository knows and that is shown by a format (numbers, dates); null
// for the others, which keep the grid's own painting.
QAbstractItemDelegate* repositoryDelegateFor(const GridColumn& column, QObject* parent);

} // namespace velmora::forms
