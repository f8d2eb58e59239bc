#pragma once
// An editable table model over a record set, for the nested grids of XML memo fields:
// one row per record, one column per field. The record set's current record follows
// the grid's focused row; a cell edit writes the field and posts the record, so that
// the change log holds every edit. Boolean fields show check boxes.

#include "data/recordset/record_set.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <memory>

namespace velmora::forms {

class RecordSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordSetTableModel(QObject* parent = nullptr);
    ~RecordSetTableModel() override;

    void setDataSet(recordset::RecordSet* set);
    recordset::RecordSet* dataSet() const { return m_set; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The header answers kFieldNameRole (related_components.h) with the column's field,
    // and takes captions through setHeaderData, so AddFieldsToGrid can adapt it.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // Column captions set by the owner (olvessa<F>Label); the field name otherwise.
    void setCaption(int column, const QString& caption);
    // The error of the last refused edit.
    QString lastError() const { return m_lastError; }

    // Moves the record set to `row` (what focusing a row does).
    bool focusRow(int row);

Q_SIGNALS:
    // A cell edit the record set refused; the row shows its old values again.
    void writeFailed(const velmora::Error& error);

private:
    void reset();
    QVariant valueAt(int row, int column) const;
    // The row showing the edit buffer; -1 while browsing.
    int editRow() const;

    QPointer<recordset::RecordSet> m_set;
    mutable std::unique_ptr<recordset::RecordSet> m_reader;
    QHash<int, QString> m_captions;
    QList<QMetaObject::Connection> m_links;
    QString m_lastError;
    bool m_writing = false;
};

} // namespace velmora::forms
