/*
 * Presents a ReceiptList as a five-column table. The Imprimir column carries only a check state
 * tied to each row's mark, and the other columns display the number, date, name and total. The
 * model keeps no rows of its own and reads the list on every call, so after a search reload resets
 * the views, and markAll reports the changed check column.
 */
#include "banking/ui/receipt_list_model.h"

#include "data/localization/shown_text.h"

#include <QLocale>

namespace velmora::banking::ui {

// Uses the default QLocale, so the separators follow the application locale at the time of the
// call; there are always two decimals.
QString moneyText(double value) { return QLocale().toString(value, 'f', 2); }

ReceiptListModel::ReceiptListModel(ReceiptList& list, std::function<QString(const QString&)> translate, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_translate(std::move(translate))
{
}

int ReceiptListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_list.rowCount(); }

int ReceiptListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ReceiptListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.rowCount())
        return {};
    const ReceiptRow& r = m_list.row(index.row());
    // The check column answers only the check-state role, so it shows a box and no text.
    if (index.column() == Imprimir)
        return role == Qt::CheckStateRole ? QVariant(r.marked ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::TextAlignmentRole && index.column() == Total)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Numero: return r.number;
    case Fecha: return r.date.isValid() ? r.date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case Nombre: return r.name;
    case Total: return moneyText(r.total);
    default: return {};
    }
}

bool ReceiptListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != Imprimir || role != Qt::CheckStateRole)
        return false;
    // Any state other than Checked, PartiallyChecked included, unmarks the row.
    m_list.setMarked(index.row(), value.toInt() == Qt::Checked);
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ReceiptListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == Imprimir)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ReceiptListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Imprimir: return m_translate(VTEXT("Imprimir"));
    case Numero: return m_translate(VTEXT("Número"));
    case Fecha: return m_translate(VTEXT("Fecha"));
    case Nombre: return m_translate(VTEXT("Nombre"));
    case Total: return m_translate(VTEXT("Total"));
    default: return {};
    }
}

// The list has already changed when this is called; an empty begin/end pair is enough to make the
// views ask again for every count and cell.
void ReceiptListModel::reload()
{
    beginResetModel();
    endResetModel();
}

void ReceiptListModel::markAll(bool on)
{
    m_list.markAll(on);
    // An empty list emits nothing, since index(-1, Imprimir) would be invalid.
    if (m_list.rowCount() > 0)
        Q_EMIT dataChanged(index(0, Imprimir), index(m_list.rowCount() - 1, Imprimir), {Qt::CheckStateRole});
}

} // namespace velmora::banking::ui
