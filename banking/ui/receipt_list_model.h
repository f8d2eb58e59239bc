#pragma once
// The grid of the due list ("Lista de vencimientos"): Imprimir (a check box, the only
// editable cell), Número, Fecha, Nombre and Total, one row per invoice of the list.

#include "banking/receipt_list.h"

#include <QAbstractTableModel>

namespace velmora::banking::ui {

class ReceiptListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Imprimir, Numero, Fecha, Nombre, Total, ColumnCount };

    // `translate` gives the column captions in the language in force.
    ReceiptListModel(ReceiptList& list, std::function<QString(const QString&)> translate, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // After the list was searched again.
    void reload();
    // "Marcar todos" / "Desmarcar todos".
    void markAll(bool on);

private:
    ReceiptList& m_list;
    std::function<QString(const QString&)> m_translate;
};

// Money as the grid and its footer show it (",0.00"): 1234.5 -> "1.234,50" in Spanish.
QString moneyText(double value);

} // namespace velmora::banking::ui
