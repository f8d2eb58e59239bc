#pragma once
// The lines of the open document as the lines grid shows them: one row per line in
// the order of Posicion (a line being appended last), one column per column of the
// line table. A cell edit writes the column into the line, which goes into edit state
// and stays there until the user leaves it (focusRow to another row posts it, as
// leaving a row does in every grid of the program); so the document script sees each
// change, and a line it refuses stays on the screen with what was typed.
//
// The header answers kFieldNameRole with the column's field, and takes captions
// through setHeaderData, so the field catalogue can adapt the grid (AddFieldsToGrid).

#include "data/recordset/record_set.h"
#include "data/result.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QVector>

#include <memory>

namespace velmora::documents::ui {

class DocumentLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DocumentLinesModel(QObject* parent = nullptr);
    ~DocumentLinesModel() override;

    void setDataSet(recordset::RecordSet* lines);
    recordset::RecordSet* dataSet() const { return m_set; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    int columnOf(const QString& field) const;
    // The row of the line the record set is on; -1 without one.
    int currentRow() const;
    // Makes the line of `row` current; a pending change of another line is posted
    // first (its refusal comes back, and the line stays current).
    Status focusRow(int row);
    // Posicion and key of the line shown in `row` (0 / invalid when none).
    int positionOf(int row) const;
    QVariant keyOf(int row, const QString& keyField) const;
    int rowOfKey(const QVariant& key, const QString& keyField) const;
    // The line shown in `row` is being appended (not stored in the lines yet).
    bool isInsertRow(int row) const;
    // The error of the last refused cell edit.
    Error lastError() const { return m_lastError; }

    // Re-reads the order of the lines (after positions changed behind the model).
    void reload();

private:
    QVariant valueAt(int row, int column) const;
    // 1-based record number of a stored row; 0 for the row being appended.
    int recNoOf(int row) const;

    QPointer<recordset::RecordSet> m_set;
    mutable std::unique_ptr<recordset::RecordSet> m_reader;
    QVector<int> m_order;  // record numbers in Posicion order
    int m_rows = 0;        // the rows shown: m_order, and the line being appended
    QHash<int, QString> m_captions;
    QList<QMetaObject::Connection> m_links;
    Error m_lastError;
    bool m_writing = false;
};

} // namespace velmora::documents::ui
