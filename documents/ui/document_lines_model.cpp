/*
 * Presents the lines record set as a flat table, one row per line in Posicion order. setDataSet
 * binds the model to a record set and listens to its dataChanged and stateChanged signals, all of
 * which end in reload(). reload() rebuilds m_order, the record numbers sorted by Posicion, through
 * a cloned cursor, and tells the views only of rows added or removed at the end. Reads go through
 * valueAt: the current line's edit buffer while it is being edited, otherwise the reader cursor
 * moved to the record number. Writes go through setData, which makes the row current with
 * focusRow, puts the line into edit state and then sets the field.
 */
#include "documents/ui/document_lines_model.h"

#include "data/recordset/field.h"
#include "documents/line_positions.h"
#include "forms/ui/related_components.h"

#include <algorithm>
#include <climits>

namespace velmora::documents::ui {

using recordset::DataSetState;
using recordset::FieldKind;

namespace {

// True while the record set holds an unposted change, either editing a stored line or appending a
// new one; valueAt and setData use it to decide whether the current line is read from the edit
// buffer or needs edit() first.
bool editing(const recordset::RecordSet& set)
{
    return set.state() == DataSetState::Edit || set.state() == DataSetState::Insert;
}

} // namespace

DocumentLinesModel::DocumentLinesModel(QObject* parent) : QAbstractTableModel(parent) {}

DocumentLinesModel::~DocumentLinesModel() = default;

void DocumentLinesModel::setDataSet(recordset::RecordSet* lines)
{
    // The connections to the previous record set go first, so its signals no longer reach this
    // model once it shows another set.
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    // Everything is cleared inside one reset, so the views forget rows and columns before the new
    // set is looked at; a null set leaves the model empty.
    beginResetModel();
    m_set = lines;
    m_order.clear();
    m_rows = 0;
    m_reader.reset();
    endResetModel();
    if (!lines)
        return;
    // A null field means the whole record changed, so the order is rebuilt. A single field
    // repaints only its cell on the current row, and a change to Posicion also re-sorts the rows.
    m_links << connect(lines, &recordset::RecordSet::dataChanged, this, [this](recordset::Field* f) {
        if (!f) {
            reload();
            return;
        }
        const int row = currentRow();
        if (row >= 0)
            Q_EMIT dataChanged(index(row, f->index()), index(row, f->index()));
        if (f->fieldName().compare(kPosicion, Qt::CaseInsensitive) == 0)
            reload();
    });
    // Entering or leaving insert state adds or removes the appended row, so every state change
    // recounts.
    m_links << connect(lines, &recordset::RecordSet::stateChanged, this, [this] { reload(); });
    reload();
}

void DocumentLinesModel::reload()
{
    // The rows the views know of: the record set may already have gone into (or out
    // of) insert state, which changes the live count before the views are told.
    const int before = m_rows;
    QVector<int> order;
    if (m_set && m_set->active()) {
        // The reader is cloned again on each reload so that it walks the set's store as it is now.
        m_reader = m_set->cloneCursor();
        const int count = m_reader->recordCount();
        QVector<QPair<int, int>> keyed;  // (position, record number)
        keyed.reserve(count);
        recordset::Field* p = m_reader->findField(kPosicion);
        // A record that cannot be reached ends the scan. A line with no Posicion gets INT_MAX and
        // sorts after all numbered lines.
        for (int recNo = 1; recNo <= count; ++recNo) {
            if (!m_reader->setRecNo(recNo))
                break;
            int position = INT_MAX;
            if (p && !p->isNull())
                position = int(p->asInteger().valueOr(INT_MAX));
            keyed.append({position, recNo});
        }
        // Pairs compare by position, then by record number. Example: positions 3, 1, 3 on records
        // 1, 2, 3 give (1,2), (3,1), (3,3), so m_order becomes 2, 1, 3.
        std::stable_sort(keyed.begin(), keyed.end());
        for (const auto& k : std::as_const(keyed))
            order.append(k.second);
    } else {
        m_reader.reset();
    }
    // The column count is taken only when rows were shown before. A zero count then means the
    // columns went away, and the final repaint is skipped.
    const int columnsBefore = before > 0 ? columnCount() : -1;
    // Rows come and go at the end (a line appended, a blank new line dropped); any
    // other change shows through dataChanged, which keeps the grid's current cell.
    const int after = int(order.size()) + (m_set && m_set->active() && m_set->state() == DataSetState::Insert ? 1 : 0);
    // Example: with 3 stored lines shown, starting an append keeps order at 3 and adds the insert
    // row, so after is 4 and row 3 is inserted. Dropping that blank line gives after 3 against
    // before 4, and row 3 is removed.
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_order = order;
        m_rows = after;
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_order = order;
        m_rows = after;
        endRemoveRows();
    } else {
        m_order = order;
    }
    // A re-sort of rows that stay is not reported as moves, so every remaining cell is repainted.
    if (after > 0 && columnsBefore != 0)
        Q_EMIT dataChanged(index(0, 0), index(after - 1, columnCount() - 1));
}

int DocumentLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DocumentLinesModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_set)
        return 0;
    // A closed set still has columns, taken from its field definitions, so the header can be
    // configured before the lines are opened.
    return m_set->active() ? m_set->fieldCount() : int(m_set->fieldDefs().size());
}

int DocumentLinesModel::columnOf(const QString& field) const
{
    if (!m_set)
        return -1;
    const recordset::FieldDefs& defs = m_set->fieldDefs();
    // Field names match case-insensitively; -1 when the set has no such field.
    for (int i = 0; i < int(defs.size()); ++i)
        if (defs[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DocumentLinesModel::isInsertRow(int row) const
{
    // The appended line is always the row just past the stored ones.
    return m_set && m_set->active() && m_set->state() == DataSetState::Insert && row == int(m_order.size());
}

// Rows outside m_order, the insert row included, map to record number 0.
int DocumentLinesModel::recNoOf(int row) const { return row >= 0 && row < int(m_order.size()) ? m_order[row] : 0; }

int DocumentLinesModel::currentRow() const
{
    if (!m_set || !m_set->active())
        return -1;
    // While appending, the current line is the extra last row. Otherwise it is found by record
    // number, which yields -1 when the record is not in m_order.
    if (m_set->state() == DataSetState::Insert)
        return int(m_order.size());
    const int i = int(m_order.indexOf(m_set->recNo()));
    return i;
}

Status DocumentLinesModel::focusRow(int row)
{
    // An absent set, a row out of range or the row already current is a no-op that reports
    // success.
    if (!m_set || row < 0 || row >= rowCount() || row == currentRow())
        return {};
    // Leaving the line posts it (or drops a new line nothing was typed into).
    const int recNo = recNoOf(row);
    // checkBrowseMode posts the pending line or drops a blank new one. If it refuses, the method
    // returns before moving, so the refused line stays current with what was typed.
    if (Status s = m_set->checkBrowseMode(); !s)
        return s;
    // The insert row has no record to move to.
    if (recNo <= 0)
        return {};
    // Dropping a blank new line does not move the others: the record number holds.
    return m_set->setRecNo(recNo);
}

int DocumentLinesModel::positionOf(int row) const
{
    const QVariant v = valueAt(row, columnOf(kPosicion));
    // A line without Posicion reads as 0.
    return v.isNull() ? 0 : v.toInt();
}

QVariant DocumentLinesModel::keyOf(int row, const QString& keyField) const { return valueAt(row, columnOf(keyField)); }

int DocumentLinesModel::rowOfKey(const QVariant& key, const QString& keyField) const
{
    // The scan compares string forms, so an integer key and its text match. The first row that
    // matches wins; an invalid or null key finds nothing.
    if (!key.isValid() || key.isNull())
        return -1;
    for (int row = 0; row < rowCount(); ++row)
        if (keyOf(row, keyField).toString() == key.toString())
            return row;
    return -1;
}

QVariant DocumentLinesModel::valueAt(int row, int column) const
{
    // An unknown column, a negative row or a closed set all give an empty value.
    if (!m_set || !m_set->active() || column < 0 || column >= m_set->fieldCount() || row < 0)
        return {};
    // The line being written shows its edit buffer; the others are read through a
    // second cursor, so painting never moves the line the user is on.
    if (row == currentRow() && editing(*m_set))
        return m_set->field(column)->value();
    if (isInsertRow(row))
        return {};
    // The reader is recreated when it is missing, or when it no longer shares the set's store, for
    // example after the set was reopened.
    if (!m_reader || m_reader->sharedStore() != m_set->sharedStore())
        m_reader = m_set->cloneCursor();
    // A row that does not resolve to a record shows as empty.
    if (!m_reader->setRecNo(recNoOf(row)))
        return {};
    recordset::Field* f = m_reader->field(column);
    return f ? f->value() : QVariant();
}

QVariant DocumentLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_set || !m_set->active())
        return {};
    recordset::Field* f = m_set->field(index.column());
    if (!f)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return valueAt(index.row(), index.column());
    // Numeric fields are right-aligned; other roles give no value.
    if (role == Qt::TextAlignmentRole && recordset::isNumericKind(f->kind()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool DocumentLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !m_set || !m_set->active() || role != Qt::EditRole)
        return false;
    recordset::Field* f = m_set->field(index.column());
    if (!f)
        return false;
    // Cleared first, so that lastError() describes only this edit.
    m_lastError = {};
    // The steps are chained: move to the row, enter edit state, then write. The first refusal
    // stops the chain and is kept for lastError().
    Status s = focusRow(index.row());
    if (s && !editing(*m_set))
        s = m_set->edit();
    if (s) {
        // An empty value clears the field: null, invalid, or an empty string for a non-text field.
        // A text field keeps an empty string. Example: erasing the Cantidad cell sets it to null,
        // while erasing Descripcion stores "".
        const bool empty = value.isNull() || !value.isValid() ||
                           (value.typeId() == QMetaType::QString && value.toString().isEmpty() &&
                            !recordset::isTextKind(f->kind()));
        // The same value again changes nothing (and tells the script nothing).
        if (empty ? !f->isNull() : f->value() != value)
            s = empty ? f->clear() : f->setValue(value);
    }
    if (!s) {
        m_lastError = s.error();
        return false;
    }
    // The row is looked up after the write, since focusRow may have moved it. The whole row is
    // repainted, so that any column changed as a result of the write shows at once.
    const int row = currentRow();
    if (row >= 0)
        Q_EMIT dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    return true;
}

Qt::ItemFlags DocumentLinesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !m_set || !m_set->active())
        return Qt::NoItemFlags;
    // Every valid cell can be dragged and dropped on, since lines are moved by dragging.
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    recordset::Field* f = m_set->field(index.column());
    // Importe is the script's: shown, never typed.
    if (f && !f->readOnly() && f->fieldName().compare(QLatin1String("Importe"), Qt::CaseInsensitive) != 0 &&
        f->kind() != FieldKind::AutoInc)
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant DocumentLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !m_set)
        return QAbstractTableModel::headerData(section, orientation, role);
    const recordset::FieldDefs& defs = m_set->fieldDefs();
    if (section < 0 || section >= int(defs.size()))
        return {};
    // kFieldNameRole always gives the field name, whatever caption is set, so columns can be found
    // by field.
    if (role == forms::kFieldNameRole)
        return defs[section].name;
    if (role != Qt::DisplayRole)
        return {};
    // A caption set through setHeaderData replaces the field name in the header.
    return m_captions.contains(section) ? m_captions.value(section) : defs[section].name;
}

bool DocumentLinesModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    // The caption is kept for that section until another is set for it.
    m_captions.insert(section, value.toString());
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

} // namespace velmora::documents::ui
