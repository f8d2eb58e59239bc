/*
 * Presents a record set as a flat table. rowCount counts the records plus one while inserting;
 * data reads the row being edited from the record set's own fields and every other row through a
 * cloned cursor; setData moves to the row, edits, writes and posts in one step. Signals from the
 * record set either reset the model or refresh one cell. While setData writes, m_writing keeps
 * those signals quiet, and a single reset follows. Per-column captions override the field labels.
 */
#include "forms/ui/db_grid_model.h"

#include "forms/ui/related_components.h"

namespace velmora::forms {

using recordset::DataSetState;
using recordset::FieldKind;

RecordSetTableModel::RecordSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordSetTableModel::~RecordSetTableModel() = default;

void RecordSetTableModel::setDataSet(recordset::RecordSet* set)
{
    // The previous set's connections are dropped first, so its changes no longer touch this model.
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_set = set;
    if (set) {
        m_links << connect(set, &recordset::RecordSet::dataChanged, this, [this](recordset::Field* f) {
            if (m_writing)
                return;
            // A null field means the whole record set changed, so the model resets.
            if (!f) {
                reset();
                return;
            }
            // A field change belongs to the current record; recNo is 1-based, so record 3 is row
            // 2.
            const int row = m_set->recNo() - 1;
            if (row >= 0 && row < rowCount())
                Q_EMIT dataChanged(index(row, f->index()), index(row, f->index()));
        });
        m_links << connect(set, &recordset::RecordSet::stateChanged, this, [this] {
            // Any state change can add or remove the insert row or move the row that shows the
            // buffer, so the whole model resets.
            if (!m_writing)
                reset();
        });
    }
    reset();
}

void RecordSetTableModel::reset()
{
    beginResetModel();
    // Dropping the reader makes the next valueAt clone a fresh cursor over the set's current data.
    m_reader.reset();
    endResetModel();
}

int RecordSetTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_set || !m_set->active())
        return 0;
    int n = m_set->recordCount();
    // A record being appended is not counted yet but is shown.
    if (m_set->state() == DataSetState::Insert)
        ++n;
    // For example, five records in Insert state give six rows, and row 5 is the new record (see
    // editRow).
    return n;
}

int RecordSetTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_set || !m_set->active())
        return 0;
    return m_set->fieldCount();
}

int RecordSetTableModel::editRow() const
{
    if (!m_set || !m_set->active())
        return -1;
    switch (m_set->state()) {
    // In Edit, the buffer sits on the current record, whose 1-based recNo gives the row.
    case DataSetState::Edit: return m_set->recNo() - 1;
    case DataSetState::Insert: return m_set->recordCount();  // appended rows show last
    default: return -1;
    }
}

QVariant RecordSetTableModel::valueAt(int row, int column) const
{
    // The record being edited shows its edit buffer; the others are read through a
    // second cursor so painting never moves the grid's record.
    if (row == editRow())
        return m_set->field(column)->value();
    // The cursor is cloned on the first read after a reset and then reused by every later read
    // until the next reset.
    if (!m_reader)
        m_reader = m_set->cloneCursor();
    // A row the cursor cannot reach yields an empty value.
    if (!m_reader->setRecNo(row + 1))
        return {};
    recordset::Field* f = m_reader->field(column);
    return f ? f->value() : QVariant();
}

QVariant RecordSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_set)
        return {};
    recordset::Field* f = m_set->field(index.column());
    if (!f)
        return {};
    const bool boolean = f->kind() == FieldKind::Boolean;
    // Boolean cells answer only the check state; a null value shows as unchecked.
    if (role == Qt::CheckStateRole && boolean) {
        const QVariant v = valueAt(index.row(), index.column());
        return (!v.isNull() && v.toBool()) ? Qt::Checked : Qt::Unchecked;
    }
    // Booleans give no display text, so only the check box is painted; EditRole still returns the
    // raw value.
    if ((role == Qt::DisplayRole && !boolean) || role == Qt::EditRole)
        return valueAt(index.row(), index.column());
    // The alignment is returned as an int, the form alignmentOf reads first.
    if (role == Qt::TextAlignmentRole && recordset::isNumericKind(f->kind()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

bool RecordSetTableModel::focusRow(int row)
{
    if (!m_set || row < 0 || row >= rowCount())
        return false;
    // If the row is already current, the cursor does not move, so an unposted edit is not
    // disturbed.
    if (row == editRow() || (m_set->state() == DataSetState::Browse && m_set->recNo() - 1 == row))
        return true;
    return bool(m_set->setRecNo(row + 1));
}

bool RecordSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !m_set)
        return false;
    recordset::Field* f = m_set->field(index.column());
    if (!f)
        return false;
    QVariant v = value;
    // Check box toggles arrive as check-state ints and become a bool; any role other than these
    // two is refused.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    m_writing = true;
    Status s;
    // Editing the appended row writes straight into it. Any other row first goes through
    // checkBrowseMode, moves to that row and enters edit.
    const bool inserting = m_set->state() == DataSetState::Insert && editRow() == index.row();
    if (!inserting) {
        s = m_set->checkBrowseMode();
        if (s && m_set->recNo() - 1 != index.row())
            s = m_set->setRecNo(index.row() + 1);
        if (s)
            s = m_set->edit();
    }
    if (s)
        s = (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty() && !recordset::isTextKind(f->kind())))
                ? f->clear()
                : f->setValue(v);
    if (s)
        s = m_set->post();
    if (!s) {
        m_lastError = s.error().message();
        // On failure the pending change is cancelled, and the message is kept for lastError.
        m_set->cancel();
    }
    m_writing = false;
    // m_writing is cleared before the reset, and that one reset stands in for all the echoes the
    // write suppressed.
    reset();
    if (!s)
        Q_EMIT writeFailed(s.error());
    return s.ok();
}

Qt::ItemFlags RecordSetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !m_set)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    recordset::Field* f = m_set->field(index.column());
    if (f && !f->readOnly()) {
        // Boolean cells are checkable, not editable, so they change through setData with
        // CheckStateRole.
        if (f->kind() == FieldKind::Boolean)
            fl |= Qt::ItemIsUserCheckable;
        else
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

QVariant RecordSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The field-name role is answered before the display checks, since it uses a role other than
    // DisplayRole.
    if (orientation == Qt::Horizontal && role == kFieldNameRole && m_set) {
        recordset::Field* f = m_set->field(section);
        return f ? f->fieldName() : QVariant();
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !m_set)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Captions are keyed by column index, so they outlast setDataSet and override displayLabel.
    if (m_captions.contains(section))
        return m_captions.value(section);
    recordset::Field* f = m_set->field(section);
    return f ? f->displayLabel() : QVariant();
}

bool RecordSetTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only horizontal Display or Edit headers are taken; each accepted value becomes a caption and
    // returns true.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    setCaption(section, value.toString());
    return true;
}

void RecordSetTableModel::setCaption(int column, const QString& caption)
{
    m_captions.insert(column, caption);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

} // namespace velmora::forms
