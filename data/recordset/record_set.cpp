/*
 * RecordSet is a cursor over a RecordStore of rows that can be shared with other cursors. openData
 * checks the rows' shape, installs the field defs and the store, builds the visible view and puts
 * the cursor on the first row. Field reads and writes go through activeValue and setActiveValue;
 * edits collect in m_buffer until post writes them into the store and bumps its generation. Every
 * other cursor on the same store notices in sync(), by comparing its m_viewGeneration with the
 * store's, and finds its current record again by row id. Detail record sets borrow their master's
 * nested defs and are re-bound to the lines of the master's current record after each move; a
 * change in a detail first puts its master into edit through ensureMasterEditing.
 */
#include "data/recordset/record_set.h"

#include "data/localization/shown_text.h"
#include "data/recordset/value_conversion.h"

namespace velmora::recordset {

namespace {

// Shared messages, so every operation that finds the set closed, empty or not editing reports the
// same text.
Error closedError()
{
    return Error(VTEXT("No se puede realizar esta operación con el conjunto de datos cerrado."));
}
Error emptyError()
{
    return Error(VTEXT("No se puede realizar esta operación en un conjunto de datos vacío."));
}
Error notEditingError(const QString& name)
{
    return Error(VTEXT("El conjunto de datos %1 no está en modo de edición o inserción."), {name});
}

// A static empty vector gives activeValue something to point at when there is no row, and its
// reference stays good after the call returns.
const QVector<QVariant>& noValues()
{
    static const QVector<QVariant> empty;
    return empty;
}

} // namespace

RecordSet::RecordSet(QObject* parent) : QObject(parent) {}

RecordSet::~RecordSet() = default;

// ---------------------------------------------------------------- structure

FieldDefs& RecordSet::defsRef()
{
    // A detail set has no defs of its own. It reads the nested defs of its master's field
    // m_masterField, so a change to the master's defs reaches the child too.
    return m_master ? m_master->defsRef()[size_t(m_masterField)].nested : m_defs;
}

const FieldDefs& RecordSet::defsRef() const
{
    return m_master ? m_master->defsRef()[size_t(m_masterField)].nested : m_defs;
}

const FieldDefs& RecordSet::fieldDefs() const
{
    return defsRef();
}

Status RecordSet::setFieldDefs(FieldDefs defs)
{
    // The checks run in this order: open set, then detail set, then duplicate names. The pairwise
    // scan compares names without regard to case, so "Qty" and "QTY" are rejected as the same
    // field.
    if (m_active)
        return Error(VTEXT("No se puede cambiar la estructura de un conjunto de datos abierto."));
    if (m_master)
        return Error(VTEXT("La estructura de las líneas la define su conjunto de datos maestro."));
    for (size_t i = 0; i < defs.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (defs[i].name.compare(defs[j].name, Qt::CaseInsensitive) == 0)
                return Error(VTEXT("El campo '%1' está repetido."), {defs[i].name});
    // The old names are captured before m_defs is replaced, so rebuildFields can keep the Field of
    // each name that survives. A null slot adds an empty name, which keeps the list aligned with
    // m_fields by index.
    QStringList oldNames;
    for (const auto& f : m_fields)
        oldNames.append(f ? f->m_name : QString());
    m_defs = std::move(defs);
    rebuildFields(oldNames);
    return {};
}

Status RecordSet::addFieldDef(FieldDef def)
{
    // The def is appended to a copy, so it passes the same inactive, master and duplicate checks
    // as a whole new set of defs.
    FieldDefs defs = fieldDefs();
    defs.push_back(std::move(def));
    return setFieldDefs(std::move(defs));
}

// Rebuilds m_fields and m_nestedSets to match the current defs, index for index. Each def reuses
// the old Field with the same name (compared without case) or gets a new one. Old fields and
// nested sets that no def claims are destroyed when the moved-out vectors go out of scope.
void RecordSet::rebuildFields(const QStringList& oldNames)
{
    const FieldDefs& defs = defsRef();
    std::vector<std::unique_ptr<Field>> oldFields = std::move(m_fields);
    std::vector<std::unique_ptr<RecordSet>> oldNested = std::move(m_nestedSets);
    m_fields.clear();
    m_nestedSets.clear();
    m_fields.resize(defs.size());
    m_nestedSets.resize(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        // Keep the Field (and the nested record set) of a name that remains, so that
        // pointers held by scripts and forms stay good across a reopen.
        int old = -1;
        // Bounded by both lists, so a name list longer than the old field vector can never index
        // past it.
        for (int j = 0; j < oldNames.size() && j < int(oldFields.size()); ++j)
            if (oldFields[size_t(j)] && oldNames[j].compare(defs[i].name, Qt::CaseInsensitive) == 0)
                old = j;
        if (old >= 0) {
            m_fields[i] = std::move(oldFields[size_t(old)]);
            // A kept field may have moved. For example, "B" at index 2 can become index 0 when the
            // fields before it are removed, so its index is renumbered.
            m_fields[i]->m_index = int(i);
        } else {
            m_fields[i].reset(new Field(this, int(i)));
        }
        // A nested def reuses the old child set when the matched field had one. The child is
        // pointed at this master and field index before its own rebuildFields runs, because the
        // child's defsRef reads through m_master and m_masterField.
        if (defs[i].kind == FieldKind::Nested) {
            std::unique_ptr<RecordSet> child;
            if (old >= 0 && old < int(oldNested.size()) && oldNested[size_t(old)])
                child = std::move(oldNested[size_t(old)]);
            else
                child = std::make_unique<RecordSet>();
            QStringList childNames;
            for (const auto& f : child->m_fields)
                childNames.append(f ? f->m_name : QString());
            child->m_master = this;
            child->m_masterField = int(i);
            // Only a child with no name yet takes the field's name, so a name the caller gave it
            // is kept.
            if (child->objectName().isEmpty())
                child->setObjectName(defs[i].name);
            child->rebuildFields(childNames);
            m_nestedSets[i] = std::move(child);
        }
        // The name is set after the field is reused or created. For a reused field this can only
        // change letter case, for example "qty" to "Qty".
        m_fields[i]->m_name = defs[i].name;
    }
}

Status RecordSet::createDataSet()
{
    if (m_master)
        return Error(VTEXT("La estructura de las líneas la define su conjunto de datos maestro."));
    // The check goes through defsRef, which for a top-level set is m_defs. openData later
    // re-installs the same defs, so rebuildFields keeps every existing Field.
    if (defsRef().empty())
        return Error(VTEXT("No se puede crear un conjunto de datos sin campos."));
    return openData(m_defs, std::make_shared<RecordStore>());
}

Status RecordSet::openData(FieldDefs defs, std::shared_ptr<RecordStore> store)
{
    if (m_master)
        return Error(VTEXT("La estructura de las líneas la define su conjunto de datos maestro."));
    if (!store)
        store = std::make_shared<RecordStore>();
    // The shape is checked before close(), so a mismatched store leaves an open set as it was.
    // Each row needs exactly one value and one nested slot per def.
    for (const Row& r : store->rows)
        if (r.values.size() != int(defs.size()) || r.nested.size() != defs.size())
            return Error(VTEXT("Los datos no corresponden a los campos del conjunto de datos."));
    // close() has to come first because setFieldDefs refuses to run while the set is active.
    close();
    if (Status s = setFieldDefs(std::move(defs)); !s)
        return s;
    m_store = std::move(store);
    m_active = true;
    m_viewGeneration = m_store->generation - 1;  // force a fresh view
    // Filtering survives a reopen only if a filter handler is installed.
    m_filtered = m_filtered && m_filter != nullptr;
    rebuildView();
    m_state = DataSetState::Browse;
    // The cursor lands on the first visible row with Bof set, and Eof is set only when nothing is
    // visible. Details are bound after the position is set, so they show that row's lines before
    // afterOpen and afterScroll fire.
    m_pos = viewCount() > 0 ? 0 : -1;
    m_curId = m_pos >= 0 ? rowAt(0).id : 0;
    m_bof = true;
    m_eof = viewCount() == 0;
    bindNestedSets();
    Q_EMIT stateChanged(m_state);
    if (m_events.afterOpen)
        m_events.afterOpen(*this);
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
    notify(nullptr);
    return {};
}

void RecordSet::close()
{
    if (!m_active)
        return;
    // bindStore(nullptr) makes each detail set inactive before the master's store is dropped.
    for (auto& n : m_nestedSets)
        if (n)
            n->bindStore(nullptr);
    m_active = false;
    m_store.reset();
    // A pending edit or insert is thrown away here, not posted.
    m_buffer = Row();
    m_nestedSnapshots.clear();
    m_modified = false;
    m_view.clear();
    m_pos = -1;
    m_curId = 0;
    m_bof = m_eof = true;
    // setState is used rather than a direct assignment, so stateChanged respects disableControls.
    setState(DataSetState::Inactive);
    if (m_events.afterClose)
        m_events.afterClose(*this);
    notify(nullptr);
}

// ---------------------------------------------------------------- fields

Field* RecordSet::field(int index) const
{
    // An out-of-range index gives null rather than an error.
    if (index < 0 || index >= int(m_fields.size()))
        return nullptr;
    return m_fields[size_t(index)].get();
}

Field* RecordSet::findField(const QString& name) const
{
    // The def index doubles as the m_fields index because rebuildFields sizes m_fields to the
    // defs.
    const int i = indexOfField(defsRef(), name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

Result<Field*> RecordSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return f;
    return Error(VTEXT("%1: no se encuentra el campo '%2'."), {objectName(), name});
}

RecordSet* RecordSet::nestedDataSet(int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= int(m_nestedSets.size()))
        return nullptr;
    return m_nestedSets[size_t(fieldIndex)].get();
}

Field* RecordSet::dataSetField() const
{
    // Null for a top-level set; otherwise the master's Field at m_masterField.
    return m_master ? m_master->field(m_masterField) : nullptr;
}

// Picks the row that fields read now. During filter evaluation that is m_evalRow, the candidate
// row. While editing or inserting it is the edit buffer. Otherwise it is the stored current row,
// after a sync. When the set is inactive or has no current row, the empty vector is used, so the
// result is a null QVariant.
QVariant RecordSet::activeValue(int index) const
{
    const QVector<QVariant>* values = &noValues();
    if (m_evalRow) {
        values = &m_evalRow->values;
    } else if (m_active) {
        if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
            values = &m_buffer.values;
        } else {
            sync();
            if (m_pos >= 0)
                values = &rowAt(m_pos).values;
        }
    }
    return index >= 0 && index < values->size() ? values->at(index) : QVariant();
}

const Row* RecordSet::currentRow() const
{
    if (!m_active)
        return nullptr;
    // Reads the stored row even while an edit is pending, so buffered changes are not visible
    // here.
    sync();
    return m_pos >= 0 ? &rowAt(m_pos) : nullptr;
}

// Checks run in order: active set, valid index, editing state, read-only flag, nested kind, then
// type conversion. Any failure leaves the buffer untouched.
Status RecordSet::setActiveValue(int index, const QVariant& value)
{
    if (Status s = checkActive(); !s)
        return s;
    if (index < 0 || index >= int(defsRef().size()))
        return Error(VTEXT("Campo inexistente."));
    const FieldDef& def = defsRef()[size_t(index)];
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return notEditingError(objectName());
    if (def.readOnly)
        return Error(VTEXT("El campo '%1' no se puede modificar."), {def.name});
    if (def.kind == FieldKind::Nested)
        return Error(VTEXT("El campo '%1' no se puede modificar."), {def.name});
    Result<QVariant> stored = coerceValue(value, def);
    if (!stored)
        return stored.error();
    QVariant& slot = m_buffer.values[index];
    // Nullness is compared alongside the value, so writing a null over a value (or the reverse)
    // counts as a change even where the two variants compare equal.
    const bool changed = slot.isNull() != stored->isNull() || slot != *stored;
    slot = std::move(*stored);
    // m_modified is set even when the value is unchanged, so a later checkBrowseMode posts instead
    // of cancelling. Only link propagation, onFieldChange and notify depend on a real change.
    m_modified = true;
    if (changed) {
        propagateLink(index);
        Field* f = m_fields[size_t(index)].get();
        if (m_events.onFieldChange)
            m_events.onFieldChange(*f);
        notify(f);
    }
    return {};
}

// Lines carry a copy of the master's link columns; keep it in step.
void RecordSet::propagateLink(int masterIndex)
{
    const FieldDefs& defs = defsRef();
    const QString& name = defs[size_t(masterIndex)].name;
    for (size_t n = 0; n < defs.size(); ++n) {
        const FieldDef& nd = defs[n];
        if (nd.kind != FieldKind::Nested)
            continue;
        for (int k = 0; k < nd.masterFields.size() && k < nd.detailFields.size(); ++k) {
            if (nd.masterFields[k].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const int di = indexOfField(nd.nested, nd.detailFields[k]);
            // Works on the lines of the record being edited. Its only caller, setActiveValue,
            // already requires Edit or Insert.
            RecordStore* lines = m_buffer.nested[n].get();
            if (di < 0 || !lines)
                continue;
            Result<QVariant> v = coerceValue(m_buffer.values[masterIndex], nd.nested[size_t(di)]);
            // A value that cannot be converted to the detail type leaves that link unchanged, with
            // no error.
            if (!v)
                continue;
            bool any = false;
            for (Row& line : lines->rows) {
                if (line.values[di] != *v || line.values[di].isNull() != v->isNull()) {
                    line.values[di] = *v;
                    any = true;
                }
            }
            RecordSet* child = m_nestedSets[n].get();
            // A line being written takes the new value too.
            if (child && child->m_store.get() == lines
                && (child->m_state == DataSetState::Edit || child->m_state == DataSetState::Insert)) {
                child->m_buffer.values[di] = *v;
                any = true;
            }
            if (any) {
                // touch runs only when something changed, so other cursors are not made to rebuild
                // their views for nothing.
                lines->touch();
                if (child)
                    child->notify(nullptr);
            }
        }
    }
}

// ---------------------------------------------------------------- cursor

Status RecordSet::checkActive() const
{
    return m_active ? Status() : Status(closedError());
}

int RecordSet::viewCount() const
{
    if (!m_store)
        return 0;
    // Unfiltered, positions are store indexes and m_view stays empty; with no store the count is
    // 0.
    return m_filtered ? m_view.size() : m_store->rows.size();
}

int RecordSet::storeIndex(int pos) const
{
    // pos must lie in [0, viewCount()); no bounds check is made here.
    return m_filtered ? m_view[pos] : pos;
}

const Row& RecordSet::rowAt(int pos) const
{
    return m_store->rows[storeIndex(pos)];
}

// Points m_evalRow at the candidate so the filter handler, reading through fields, sees that row
// via activeValue. The previous pointer is restored afterwards rather than reset to null. The
// const_cast is there only because the handler takes a non-const reference.
bool RecordSet::accepts(const Row& row) const
{
    if (!m_filtered || !m_filter)
        return true;
    const Row* saved = m_evalRow;
    m_evalRow = &row;
    const bool ok = m_filter(const_cast<RecordSet&>(*this));
    m_evalRow = saved;
    return ok;
}

// When unfiltered the view stays empty and positions map straight to store rows. Recording the
// generation tells sync the view is fresh.
void RecordSet::rebuildView() const
{
    if (!m_store)
        return;
    m_view.clear();
    if (m_filtered) {
        for (int i = 0; i < m_store->rows.size(); ++i)
            if (accepts(m_store->rows[i]))
                m_view.append(i);
    }
    m_viewGeneration = m_store->generation;
}

// Returns -1 when the id is not visible, for example when a filter hides that row.
int RecordSet::positionOfId(qint64 id) const
{
    const int n = viewCount();
    // Nearly always the current record or a neighbour (after a post or a move): look
    // there first, so that walking and editing every record stays linear.
    for (int p : {m_pos, m_pos + 1, m_pos - 1})
        if (p >= 0 && p < n && rowAt(p).id == id)
            return p;
    for (int p = 0; p < n; ++p)
        if (rowAt(p).id == id)
            return p;
    return -1;
}

// Another cursor (a clone, or the master propagating a key) changed the rows: find
// our current record again by its id.
void RecordSet::sync() const
{
    if (!m_store || m_viewGeneration == m_store->generation)
        return;
    const int oldPos = m_pos;
    rebuildView();
    const int n = viewCount();
    if (oldPos >= 0 && oldPos < n && rowAt(oldPos).id == m_curId)
        return;
    int p = m_curId ? positionOfId(m_curId) : -1;
    if (p < 0)
        p = n == 0 ? -1 : std::clamp(oldPos, 0, n - 1);
    m_pos = p;
    m_curId = p >= 0 ? rowAt(p).id : 0;
    if (n == 0)
        m_bof = m_eof = true;
}

// Details are rebound before afterScroll, so the handler already sees the new record's lines.
void RecordSet::afterMove()
{
    bindNestedSets();
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
    notify(nullptr);
}

// The shared end of every move. checkBrowseMode may post, and a failed post aborts the move;
// beforeScroll may veto it too. sync runs after both, because a post changes rows. pos is clamped,
// so 10 with 3 visible rows becomes 2; an empty view gives -1 with both Bof and Eof set.
Status RecordSet::scrollTo(int pos, bool bof, bool eof)
{
    if (Status s = checkActive(); !s)
        return s;
    if (Status s = checkBrowseMode(); !s)
        return s;
    if (m_events.beforeScroll)
        if (Status s = m_events.beforeScroll(*this); !s)
            return s;
    sync();
    const int n = viewCount();
    m_pos = n == 0 ? -1 : std::clamp(pos, 0, n - 1);
    m_curId = m_pos >= 0 ? rowAt(m_pos).id : 0;
    m_bof = bof || n == 0;
    m_eof = eof || n == 0;
    afterMove();
    return {};
}

Status RecordSet::first()
{
    return scrollTo(0, true, false);
}

Status RecordSet::last()
{
    // On an empty set this passes -1, and scrollTo turns it into no current record.
    return scrollTo(recordCount() - 1, false, true);
}

// At the last row the cursor stays where it is and sets Eof. The scrollTo this leads to calls
// checkBrowseMode again, which does nothing by then.
Status RecordSet::next()
{
    if (Status s = checkActive(); !s)
        return s;
    if (Status s = checkBrowseMode(); !s)
        return s;
    sync();
    if (m_pos + 1 < viewCount())
        return scrollTo(m_pos + 1, false, false);
    return scrollTo(m_pos, false, true);
}

Status RecordSet::prior()
{
    if (Status s = checkActive(); !s)
        return s;
    if (Status s = checkBrowseMode(); !s)
        return s;
    sync();
    if (m_pos > 0)
        return scrollTo(m_pos - 1, false, false);
    return scrollTo(m_pos, true, false);
}

// Example: at position 2 of 4 rows, distance 5 clamps the target to 3, moves 1 and sets Eof;
// distance -5 targets 0, moves -2 and sets Bof. Zero distance or an empty view returns 0 with no
// move and no events.
Result<int> RecordSet::moveBy(int distance)
{
    if (Status s = checkActive(); !s)
        return s.error();
    if (Status s = checkBrowseMode(); !s)
        return s.error();
    sync();
    const int n = viewCount();
    if (distance == 0 || n == 0)
        return 0;
    const int target = std::clamp(m_pos + distance, 0, n - 1);
    const int moved = target - m_pos;
    const bool eof = distance > 0 && moved < distance;
    const bool bof = distance < 0 && moved > distance;
    if (Status s = scrollTo(target, bof, eof); !s)
        return s.error();
    return moved;
}

bool RecordSet::eof() const
{
    if (!m_active)
        return true;
    sync();
    // An empty view counts as both Eof and Bof whatever the flags hold.
    return m_eof || viewCount() == 0;
}

bool RecordSet::bof() const
{
    if (!m_active)
        return true;
    sync();
    return m_bof || viewCount() == 0;
}

int RecordSet::recordCount() const
{
    if (!m_active)
        return 0;
    sync();
    return viewCount();
}

int RecordSet::recNo() const
{
    if (!m_active)
        return 0;
    // An inserted record is not in the store yet, so it has no number. With no current row, m_pos
    // + 1 also gives 0.
    if (m_state == DataSetState::Insert)
        return 0;
    sync();
    return m_pos + 1;
}

Status RecordSet::setRecNo(int recNo)
{
    if (Status s = checkActive(); !s)
        return s;
    // The range is checked against the visible count, so numbers count filtered rows only.
    if (recNo < 1 || recNo > recordCount())
        return Error(VTEXT("El número de registro %1 está fuera de rango."), {QString::number(recNo)});
    return scrollTo(recNo - 1, false, false);
}

// ---------------------------------------------------------------- editing

void RecordSet::setState(DataSetState state)
{
    // No signal when the state is the same. While controls are disabled, only a pending flag is
    // set, and enableControls later sends the state in force at that time.
    if (m_state == state)
        return;
    m_state = state;
    if (m_disableCount == 0)
        Q_EMIT stateChanged(state);
    else
        m_pendingNotify = true;
}

void RecordSet::notify(Field* field)
{
    // Held-back notifications collapse into one flag, and the field they named is lost: they come
    // back as a single dataChanged(nullptr).
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return;
    }
    Q_EMIT dataChanged(field);
}

// A change to a line is a change to the master's record.
Status RecordSet::ensureMasterEditing()
{
    if (!m_master)
        return {};
    if (!m_master->m_active)
        return closedError();
    if (m_master->m_state == DataSetState::Browse) {
        Status s = m_master->isEmpty() ? m_master->append() : m_master->edit();
        if (!s)
            return s;
    }
    m_master->m_modified = true;
    return m_master->ensureMasterEditing();
}

// Points a detail set at a lines store, or deactivates it with null. When the store and the active
// state already match, nothing is done, so the detail cursor keeps its place. A pending edit
// buffer is dropped without posting, and stateChanged is emitted directly, even if the state did
// not change.
void RecordSet::bindStore(std::shared_ptr<RecordStore> store)
{
    if (store == m_store && (store != nullptr) == m_active)
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        m_buffer = Row();
        m_nestedSnapshots.clear();
        m_modified = false;
    }
    m_store = std::move(store);
    m_active = m_store != nullptr;
    m_state = m_active ? DataSetState::Browse : DataSetState::Inactive;
    if (m_active) {
        // The generation is set one behind, which makes the view stale so rebuildView rebuilds it.
        m_viewGeneration = m_store->generation - 1;
        rebuildView();
    }
    m_pos = viewCount() > 0 ? 0 : -1;
    m_curId = m_pos >= 0 ? rowAt(0).id : 0;
    m_bof = true;
    m_eof = viewCount() == 0;
    bindNestedSets();
    if (m_disableCount == 0)
        Q_EMIT stateChanged(m_state);
    if (m_active && m_events.afterScroll)
        m_events.afterScroll(*this);
    notify(nullptr);
}

void RecordSet::bindNestedSets()
{
    // Each child gets a lines store. An inactive master gives null, which makes the child
    // inactive. A master that is editing gives the buffer's lines. A master in Browse gives the
    // current row's lines, or a new empty store when there is no current row.
    for (size_t i = 0; i < m_nestedSets.size(); ++i) {
        RecordSet* child = m_nestedSets[i].get();
        if (!child)
            continue;
        std::shared_ptr<RecordStore> s;
        if (m_active) {
            if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
                s = m_buffer.nested[i];
            } else {
                sync();
                if (m_pos >= 0)
                    s = m_store->rows[storeIndex(m_pos)].nested[i];
                else
                    s = std::make_shared<RecordStore>();  // no master record: no lines
            }
        }
        child->bindStore(std::move(s));
    }
}

Status RecordSet::checkBrowseMode()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return {};
    // Returns post's status, so a failed required-field check stops the navigation that asked for
    // it.
    if (m_modified)
        return post();
    cancel();
    return {};
}

// Does nothing when already editing, and inserts when the set is empty. beforeEdit may veto before
// the master is touched. Each lines store is deep-copied so cancel can restore the lines in place.
Status RecordSet::edit()
{
    if (Status s = checkActive(); !s)
        return s;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return {};
    if (isEmpty())
        return insert();
    if (m_events.beforeEdit)
        if (Status s = m_events.beforeEdit(*this); !s)
            return s;
    if (Status s = ensureMasterEditing(); !s)
        return s;
    sync();
    m_buffer = rowAt(m_pos);
    // What Cancel puts back in the lines.
    m_nestedSnapshots.assign(m_buffer.nested.size(), nullptr);
    for (size_t i = 0; i < m_buffer.nested.size(); ++i)
        if (m_buffer.nested[i])
            m_nestedSnapshots[i] = m_buffer.nested[i]->deepCopy();
    // Starts unmodified, so leaving the record without changes cancels rather than posts.
    m_modified = false;
    setState(DataSetState::Edit);
    if (m_events.afterEdit)
        m_events.afterEdit(*this);
    return {};
}

// The insert point is kept as a store index: at the end for append or when there is no current
// row, otherwise in front of the current row's store index. With a filter, that is the position of
// the visible current row in the store, even if hidden rows come before it.
Status RecordSet::beginInsert(bool appendAtEnd)
{
    if (Status s = checkActive(); !s)
        return s;
    if (Status s = checkBrowseMode(); !s)
        return s;
    if (m_events.beforeInsert)
        if (Status s = m_events.beforeInsert(*this); !s)
            return s;
    if (Status s = ensureMasterEditing(); !s)
        return s;
    sync();
    const FieldDefs& defs = defsRef();
    m_buffer = m_store->newRow(defs);
    if (appendAtEnd || m_pos < 0)
        m_insertIndex = m_store->rows.size();
    else
        m_insertIndex = storeIndex(m_pos);
    // New lines take the master's link columns.
    if (m_master) {
        const FieldDef& nd = m_master->defsRef()[size_t(m_masterField)];
        for (int k = 0; k < nd.masterFields.size() && k < nd.detailFields.size(); ++k) {
            const int mi = indexOfField(m_master->defsRef(), nd.masterFields[k]);
            const int di = indexOfField(defs, nd.detailFields[k]);
            if (mi < 0 || di < 0)
                continue;
            if (Result<QVariant> v = coerceValue(m_master->activeValue(mi), defs[size_t(di)]))
                m_buffer.values[di] = *v;
        }
    }
    m_nestedSnapshots.clear();
    setState(DataSetState::Insert);
    // Details are bound after the state becomes Insert, so they attach to the new buffer's lines.
    bindNestedSets();
    if (m_events.onNewRecord)
        m_events.onNewRecord(*this);
    // Reset after onNewRecord, so defaults set by that handler alone do not make the record worth
    // posting; leaving it untouched cancels it.
    m_modified = false;
    if (m_events.afterInsert)
        m_events.afterInsert(*this);
    notify(nullptr);
    return {};
}

Status RecordSet::insert()
{
    return beginInsert(false);
}

Status RecordSet::append()
{
    return beginInsert(true);
}

Status RecordSet::post()
{
    if (Status s = checkActive(); !s)
        return s;
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return {};
    // Detail sets finish their own edits first. A failed child post returns here with this record
    // still in edit.
    for (auto& child : m_nestedSets)
        if (child && child->m_active)
            if (Status s = child->checkBrowseMode(); !s)
                return s;
    if (m_events.beforePost)
        if (Status s = m_events.beforePost(*this); !s)
            return s;
    const FieldDefs& defs = defsRef();
    for (size_t i = 0; i < defs.size(); ++i) {
        const FieldDef& d = defs[i];
        // AutoInc and Nested fields are exempt; any other required field that is null blocks the
        // post before the store changes.
        if (d.required && d.kind != FieldKind::AutoInc && d.kind != FieldKind::Nested
            && m_buffer.values[int(i)].isNull())
            return Error(VTEXT("El campo '%1' debe tener un valor."), {d.name});
    }
    if (m_state == DataSetState::Insert) {
        // Clamped because rows may have been removed through another cursor since the insert
        // began.
        const int at = std::clamp(m_insertIndex, 0, int(m_store->rows.size()));
        m_store->rows.insert(at, m_buffer);
    } else {
        sync();
        const int at = storeIndex(m_pos);
        // Only the values are written back; the row's nested slots are left as they are.
        m_store->rows[at].values = m_buffer.values;
    }
    m_store->touch();
    const qint64 id = m_buffer.id;
    m_buffer = Row();
    m_nestedSnapshots.clear();
    m_modified = false;
    rebuildView();
    // The posted row is found again by its buffered id. If the new values fail the filter, the old
    // position is clamped instead.
    int p = positionOfId(id);
    if (p < 0)  // filtered out by the new values
        p = viewCount() == 0 ? -1 : std::clamp(m_pos, 0, viewCount() - 1);
    m_pos = p;
    m_curId = p >= 0 ? rowAt(p).id : 0;
    // Both flags are cleared after a post, even on the first or last row, unless nothing is
    // visible.
    m_bof = m_eof = false;
    if (viewCount() == 0)
        m_bof = m_eof = true;
    setState(DataSetState::Browse);
    bindNestedSets();
    if (m_events.afterPost)
        m_events.afterPost(*this);
    notify(nullptr);
    return {};
}

// Children cancel first. In Edit, each lines store is refilled in place from its snapshot with
// assignFrom, so anything holding that store sees the restored rows. An inserted record was never
// stored, so dropping the buffer is enough.
void RecordSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    for (auto& child : m_nestedSets)
        if (child && child->m_active)
            child->cancel();
    if (m_state == DataSetState::Edit) {
        for (size_t i = 0; i < m_nestedSnapshots.size(); ++i)
            if (m_nestedSnapshots[i] && m_buffer.nested[i])
                m_buffer.nested[i]->assignFrom(*m_nestedSnapshots[i]);
    }
    m_buffer = Row();
    m_nestedSnapshots.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    sync();
    // The lines' stores may have been replaced by the snapshot copies' content:
    // rebind so that the detail cursors start again.
    for (auto& child : m_nestedSets)
        if (child)
            child->bindStore(nullptr);
    bindNestedSets();
    if (m_events.afterCancel)
        m_events.afterCancel(*this);
    notify(nullptr);
}

Status RecordSet::deleteRecord()
{
    if (Status s = checkActive(); !s)
        return s;
    // Deleting a record still being inserted just cancels it. A pending edit is cancelled, not
    // posted, before the delete.
    if (m_state == DataSetState::Insert) {
        cancel();
        return {};
    }
    if (isEmpty())
        return emptyError();
    if (m_state == DataSetState::Edit)
        cancel();
    if (m_events.beforeDelete)
        if (Status s = m_events.beforeDelete(*this); !s)
            return s;
    if (Status s = ensureMasterEditing(); !s)
        return s;
    sync();
    m_store->rows.removeAt(storeIndex(m_pos));
    m_store->touch();
    rebuildView();
    const int n = viewCount();
    // The position stays at the same index, so the following record becomes current. Deleting the
    // last of 5 rows at position 4 moves the cursor to 3. afterDelete fires before afterMove's
    // afterScroll.
    m_pos = n == 0 ? -1 : std::min(m_pos, n - 1);
    m_curId = m_pos >= 0 ? rowAt(m_pos).id : 0;
    m_bof = n == 0;
    m_eof = n == 0;
    if (m_events.afterDelete)
        m_events.afterDelete(*this);
    afterMove();
    return {};
}

// ---------------------------------------------------------------- searching

bool RecordSet::rowMatches(const Row& row, const QList<int>& idx, const QVariantList& values,
                           LocateOptions o) const
{
    const FieldDefs& defs = defsRef();
    for (int k = 0; k < idx.size(); ++k) {
        const FieldDef& d = defs[size_t(idx[k])];
        const QVariant& have = row.values[idx[k]];
        const QVariant& want = values[k];
        if (!want.isValid() || want.isNull()) {
            if (!have.isNull())
                return false;
            continue;
        }
        if (have.isNull())
            return false;
        if (isTextKind(d.kind)) {
            const QString h = have.toString();
            const QString w = want.toString();
            const Qt::CaseSensitivity cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (o.partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
            continue;
        }
        Result<QVariant> w = coerceValue(want, d);
        if (!w || *w != have)
            return false;
    }
    return true;
}

namespace {

// With several fields, a list value is used as it is. With one field, a list is used only when its
// length equals the count, otherwise it is wrapped. So a single field with [1,2] becomes [[1,2]],
// and two fields with a single value give one entry, which the callers reject as a count mismatch.
QVariantList valueList(const QVariant& values, int count)
{
    if (count > 1 && values.metaType().id() == QMetaType::QVariantList)
        return values.toList();
    if (values.metaType().id() == QMetaType::QVariantList && values.toList().size() == count)
        return values.toList();
    return QVariantList{values};
}

} // namespace

Result<bool> RecordSet::locate(const QString& fields, const QVariant& values, LocateOptions options)
{
    if (Status s = checkActive(); !s)
        return s.error();
    if (Status s = checkBrowseMode(); !s)
        return s.error();
    QList<int> idx;
    // Names are split on ';', trimmed, empty parts skipped, and resolved without regard to case.
    // An unknown name fails before any row is scanned.
    for (const QString& name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = indexOfField(defsRef(), name.trimmed());
        if (i < 0)
            return Error(VTEXT("%1: no se encuentra el campo '%2'."), {objectName(), name.trimmed()});
        idx.append(i);
    }
    const QVariantList list = valueList(values, idx.size());
    if (list.size() != idx.size())
        return Error(VTEXT("El número de valores no corresponde al de campos."));
    sync();
    const int n = viewCount();
    // Scans from the first visible row and moves to the first match through scrollTo, so
    // beforeScroll can still veto. Returns false without moving.
    for (int p = 0; p < n; ++p) {
        if (rowMatches(rowAt(p), idx, list, options)) {
            if (Status s = scrollTo(p, false, false); !s)
                return s.error();
            return true;
        }
    }
    return false;
}

// Unlike locate, lookup makes no browse-mode check, does not move and fires no events. It uses the
// default options, so matches are exact and case-sensitive. Any unknown name or a value-count
// mismatch gives a null QVariant.
QVariant RecordSet::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    if (!m_active)
        return {};
    QList<int> idx;
    for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = indexOfField(defsRef(), name.trimmed());
        if (i < 0)
            return {};
        idx.append(i);
    }
    QList<int> out;
    for (const QString& name : resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = indexOfField(defsRef(), name.trimmed());
        if (i < 0)
            return {};
        out.append(i);
    }
    const QVariantList list = valueList(keyValues, idx.size());
    if (list.size() != idx.size())
        return {};
    sync();
    for (int p = 0; p < viewCount(); ++p) {
        const Row& r = rowAt(p);
        if (!rowMatches(r, idx, list, {}))
            continue;
        // A single result field returns its value; several return a list in the order named.
        if (out.size() == 1)
            return r.values[out[0]];
        QVariantList res;
        for (int i : out)
            res.append(r.values[i]);
        return res;
    }
    return {};
}

// The new handler is applied at once only while filtering is on, and the status of that refresh is
// discarded.
void RecordSet::setFilterHandler(std::function<bool(RecordSet&)> accept)
{
    m_filter = std::move(accept);
    if (m_filtered)
        (void)refreshFilter();
}

Status RecordSet::setFiltered(bool on)
{
    // Turning filtering on without a handler leaves it off and succeeds.
    if (on && !m_filter)
        on = false;
    if (on == m_filtered)
        return {};
    if (m_active)
        if (Status s = checkBrowseMode(); !s)
            return s;
    m_filtered = on;
    return refreshFilter();
}

Status RecordSet::refreshFilter()
{
    if (!m_active)
        return {};
    if (Status s = checkBrowseMode(); !s)
        return s;
    // The current record stays when it is still visible. afterMove then fires afterScroll even
    // when the record did not change.
    rebuildViewKeepingCurrent();
    afterMove();
    return {};
}

// ---------------------------------------------------------------- bookmarks

Bookmark RecordSet::bookmark() const
{
    // A bookmark is the row id, which survives reordering and filtering; 0 means no current row.
    if (!m_active)
        return 0;
    sync();
    return m_pos >= 0 ? rowAt(m_pos).id : 0;
}

bool RecordSet::bookmarkValid(Bookmark bookmark) const
{
    if (!m_active || bookmark == 0)
        return false;
    sync();
    // A row hidden by the filter gives false even though it is still stored.
    return positionOfId(bookmark) >= 0;
}

Status RecordSet::gotoBookmark(Bookmark bookmark)
{
    if (Status s = checkActive(); !s)
        return s;
    if (Status s = checkBrowseMode(); !s)
        return s;
    sync();
    // Bookmark 0 is never looked up, so it always reports not found.
    const int p = bookmark ? positionOfId(bookmark) : -1;
    if (p < 0)
        return Error(VTEXT("Registro no encontrado."));
    return scrollTo(p, false, false);
}

// ---------------------------------------------------------------- controls

void RecordSet::disableControls()
{
    // A nesting counter: only the outermost enableControls sends the held-back signals.
    ++m_disableCount;
}

void RecordSet::enableControls()
{
    // Extra enableControls calls at zero are ignored rather than letting the count go negative.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_pendingNotify) {
        m_pendingNotify = false;
        // One state signal with the current state and one whole-record data signal, however many
        // were held back.
        Q_EMIT stateChanged(m_state);
        Q_EMIT dataChanged(nullptr);
    }
}

// ---------------------------------------------------------------- change log

int RecordSet::changeCount() const
{
    if (!m_store)
        return 0;
    // The log belongs to the store, so clones that share it report the same count.
    return m_store->changeCount();
}

void RecordSet::mergeChangeLog()
{
    if (!m_store)
        return;
    m_store->mergeChangeLog();
    // Taking the store's generation here stops sync from rebuilding this cursor's view after the
    // merge.
    m_viewGeneration = m_store->generation;
}

// The current record stays current when it is still visible; otherwise the first is.
void RecordSet::rebuildViewKeepingCurrent()
{
    // When the current record is no longer visible, the first one becomes current and Bof is set.
    // For example, a filter that hides the current row moves the cursor to the first visible row.
    rebuildView();
    const int p = m_curId ? positionOfId(m_curId) : -1;
    const int n = viewCount();
    m_pos = p >= 0 ? p : (n > 0 ? 0 : -1);
    m_curId = m_pos >= 0 ? rowAt(m_pos).id : 0;
    m_bof = p < 0 || n == 0;
    m_eof = n == 0;
}

void RecordSet::cancelUpdates()
{
    if (!m_store)
        return;
    // The pending edit is cancelled first, so the buffer does not outlive the rows being reverted.
    cancel();
    m_store->cancelUpdates();
    rebuildViewKeepingCurrent();
    // Details are unbound here, so the bindNestedSets inside afterMove attaches each one again
    // from its first line.
    for (auto& child : m_nestedSets)
        if (child)
            child->bindStore(nullptr);
    afterMove();
}

UpdateStatus RecordSet::updateStatus() const
{
    // An inserted record is not in the store yet, so the store is not asked about it.
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const Row* r = currentRow();
    if (!r)
        return UpdateStatus::Unmodified;
    return m_store->statusOf(*r);
}

void RecordSet::rowsChanged()
{
    if (!m_store)
        return;
    // touch bumps the generation, so this cursor and every clone sync. Each detail set repeats
    // this for its own lines store.
    m_store->touch();
    sync();
    for (auto& child : m_nestedSets)
        if (child)
            child->rowsChanged();
    notify(nullptr);
}

std::unique_ptr<RecordSet> RecordSet::cloneCursor() const
{
    // The clone has no master: it takes a copy of the defs as its own. An inactive detail set
    // gives a clone with no defs. The filter handler, filtering flag and events are not carried
    // over.
    auto clone = std::make_unique<RecordSet>();
    clone->setObjectName(objectName());
    if (!m_active) {
        if (!m_master)
            (void)clone->setFieldDefs(defsRef());
        return clone;
    }
    (void)clone->setFieldDefs(defsRef());
    // Sharing the store pointer means posts through either cursor bump the same generation, which
    // the other picks up in sync. The clone starts on the first row in Browse, and its own detail
    // sets are bound to that row's lines.
    clone->m_store = m_store;
    clone->m_active = true;
    clone->m_state = DataSetState::Browse;
    clone->m_viewGeneration = m_store->generation - 1;
    clone->rebuildView();
    clone->m_pos = clone->viewCount() > 0 ? 0 : -1;
    clone->m_curId = clone->m_pos >= 0 ? clone->rowAt(0).id : 0;
    clone->m_bof = true;
    clone->m_eof = clone->viewCount() == 0;
    clone->bindNestedSets();
    return clone;
}

} // namespace velmora::recordset
