/*
 * Answers every change-log question by comparing rows with the baseline through row ids. A cached
 * id-to-index map of the baseline is rebuilt lazily after touch() clears it. Counting, merging and
 * cancelling recurse into the nested store of each row. Deep copies rebuild the nested stores
 * through a map from source store to copy, so sharing between rows and baseline survives the copy.
 */
#include "data/recordset/record_store.h"

#include <QSet>

namespace velmora::recordset {

Row RecordStore::newRow(const FieldDefs& defs)
{
    Row r;
    // Ids come only from nextId, and assignFrom never lowers it, so a new row gets an id not yet
    // handed out by this store.
    r.id = nextId++;
    r.values.resize(int(defs.size()));
    r.nested.resize(defs.size());
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].kind == FieldKind::Nested)
            r.nested[i] = std::make_shared<RecordStore>();
    return r;
}

const Row* RecordStore::baselineRow(qint64 id) const
{
    // The index is built only when touch() has cleared the flag, so any change to baseline must be
    // followed by touch() before the next lookup.
    if (!m_baselineIndexValid) {
        m_baselineIndex.clear();
        m_baselineIndex.reserve(baseline.size());
        for (int i = 0; i < baseline.size(); ++i)
            m_baselineIndex.insert(baseline[i].id, i);
        m_baselineIndexValid = true;
    }
    const auto it = m_baselineIndex.constFind(id);
    return it == m_baselineIndex.constEnd() ? nullptr : &baseline[*it];
}

UpdateStatus RecordStore::statusOf(const Row& row) const
{
    const Row* base = baselineRow(row.id);
    if (!base)
        return UpdateStatus::Inserted;
    // Only the own values are compared; changes inside nested stores leave the row Unmodified here
    // and are counted by changeCount instead.
    return base->values == row.values ? UpdateStatus::Unmodified : UpdateStatus::Modified;
}

QList<const Row*> RecordStore::deletedRows() const
{
    QList<const Row*> out;
    if (baseline.isEmpty())
        return out;
    QSet<qint64> present;
    present.reserve(rows.size());
    for (const Row& r : rows)
        present.insert(r.id);
    for (const Row& b : baseline)
        if (!present.contains(b.id))
            out.append(&b);
    return out;
}

int RecordStore::changeCount() const
{
    // Each deleted row counts once; the nested stores of deleted rows are not visited.
    int n = deletedRows().size();
    for (const Row& r : rows) {
        if (statusOf(r) != UpdateStatus::Unmodified)
            ++n;
        for (const auto& s : r.nested)
            if (s)
                n += s->changeCount();
    }
    return n;
}

void RecordStore::mergeChangeLog()
{
    for (Row& r : rows)
        for (auto& s : r.nested)
            if (s)
                s->mergeChangeLog();
    // Children are merged first; the assignment then copies the same shared pointers, so rows and
    // baseline share every nested store again.
    baseline = rows;
    touch();
}

void RecordStore::cancelUpdates()
{
    // Recursion goes through the baseline's nested stores because rows are replaced by the
    // baseline; nested stores held only by inserted rows are dropped.
    for (Row& r : baseline)
        for (auto& s : r.nested)
            if (s)
                s->cancelUpdates();
    rows = baseline;
    touch();
}

namespace {

using StoreMap = QHash<const RecordStore*, std::shared_ptr<RecordStore>>;

std::shared_ptr<RecordStore> copyStore(const RecordStore& from, StoreMap& map);

QList<Row> copyRows(const QList<Row>& rows, StoreMap& map)
{
    QList<Row> out = rows;
    for (Row& r : out)
        for (auto& s : r.nested) {
            if (!s)
                continue;
            // The map is keyed by the source store, so a nested store shared between a row and its
            // baseline row is copied once and both copies point at it.
            auto it = map.constFind(s.get());
            if (it != map.constEnd()) {
                s = *it;
            } else {
                auto copy = copyStore(*s, map);
                map.insert(s.get(), copy);
                s = copy;
            }
        }
    return out;
}

std::shared_ptr<RecordStore> copyStore(const RecordStore& from, StoreMap& map)
{
    auto to = std::make_shared<RecordStore>();
    to->nextId = from.nextId;
    to->rows = copyRows(from.rows, map);
    to->baseline = copyRows(from.baseline, map);
    return to;
}

} // namespace

std::shared_ptr<RecordStore> RecordStore::deepCopy() const
{
    StoreMap map;
    return copyStore(*this, map);
}

void RecordStore::assignFrom(const RecordStore& other)
{
    auto copy = other.deepCopy();
    rows = std::move(copy->rows);
    baseline = std::move(copy->baseline);
    // Taking the maximum keeps nextId from going back, so ids already handed out here are not
    // handed out again.
    nextId = std::max(nextId, copy->nextId);
    touch();
}

} // namespace velmora::recordset
