#pragma once
// The rows behind a record set and its change log. The change log is not a list of
// operations: the store keeps the rows as they were loaded (or last merged), the
// baseline, and every question about changes (what is inserted, modified, deleted,
// the original values) is answered by comparing the rows with it by row id. Editing
// a value back to its original therefore leaves no change behind.
//
// Nested detail lines are stores of their own, one per nested field of each row,
// shared (not copied) between a row and its baseline, each with its own baseline.

#include "data/recordset/field_def.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <vector>

namespace velmora::recordset {

struct RecordStore;

struct Row {
    qint64 id = 0;                  // unique within its store; bookmarks are row ids
    QVector<QVariant> values;       // one per field; nested fields hold nothing here
    std::vector<std::shared_ptr<RecordStore>> nested;  // one per field; null unless nested
};

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct RecordStore {
    QList<Row> rows;
    QList<Row> baseline;
    qint64 nextId = 1;
    // Bumped on every change of `rows`, so that other cursors over the store resync.
    quint64 generation = 0;

    Row newRow(const FieldDefs& defs);  // empty values, empty nested stores
    void touch() { ++generation; m_baselineIndexValid = false; }

    // The change log.
    const Row* baselineRow(qint64 id) const;
    UpdateStatus statusOf(const Row& row) const;  // Unmodified/Modified/Inserted
    QList<const Row*> deletedRows() const;         // baseline rows no longer present
    // Rows inserted, modified or deleted here, plus the changes of nested lines.
    int changeCount() const;
    bool hasChanges() const { return changeCount() > 0; }
    void mergeChangeLog();   // the present becomes the baseline, recursively
    void cancelUpdates();    // back to the baseline, recursively

    // A deep copy: nested stores are copied too, shared pointers between rows and
    // baseline kept shared in the copy.
    std::shared_ptr<RecordStore> deepCopy() const;
    // Replace this store's content by a copy of `other`'s, keeping this object (cursors
    // and rows of a master point at it).
    void assignFrom(const RecordStore& other);

private:
    mutable QHash<qint64, int> m_baselineIndex;
    mutable bool m_baselineIndexValid = false;
};

} // namespace velmora::recordset
