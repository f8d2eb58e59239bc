/*
 * Copies field values between record sets by matching column names. fillInDataSet writes into a
 * record the caller already has in edit or insert state. copyRecord and copyDataSet append new
 * records through copyCurrent, which recurses through copyLines into nested detail sets before the
 * parent is posted. copyLines always reads its source through a cloned cursor, and copyRecord does
 * so when a set is copied into itself.
 */
#include "data/recordset/dataset_copy.h"

#include "data/localization/shown_text.h"

namespace velmora::recordset {

Status fillInDataSet(const RecordSet& source, RecordSet& destination, const QString& ignore)
{
    // The destination must already be editing or inserting; this function never starts an edit
    // itself.
    if (destination.state() != DataSetState::Edit && destination.state() != DataSetState::Insert)
        return Error(VTEXT("El conjunto de datos %1 no está en modo de edición o inserción."),
                     {destination.name()});
    for (int i = 0; i < destination.fieldCount(); ++i) {
        Field* to = destination.field(i);
        if (to->kind() == FieldKind::AutoInc || to->kind() == FieldKind::Nested)
            continue;
        // The name is searched as plain text inside ignore, so a field is skipped when its name
        // appears anywhere in it, case-sensitively.
        if (ignore.contains(to->fieldName()))
            continue;
        const Field* from = source.findField(to->fieldName());
        if (!from || from->kind() == FieldKind::Nested)
            continue;
        // The first failing write is returned at once; fields written before it keep their new
        // values in the edit buffer.
        if (Status s = to->setValue(from->value()); !s)
            return s;
    }
    return {};
}

namespace {

bool copiable(const Field& to)
{
    return !to.readOnly() && to.kind() != FieldKind::AutoInc;
}

Status copyLines(RecordSet& source, RecordSet& destination, const QString& keyField, const QVariant& newKey);

Status copyCurrent(const RecordSet& source, RecordSet& destination, const QString& keyField,
                   const QVariant& newKey)
{
    // From here the new record is being inserted; every failure below cancels it so the
    // destination is not left half-filled.
    if (Status s = destination.append(); !s)
        return s;
    for (int i = 0; i < source.fieldCount(); ++i) {
        const Field* from = source.field(i);
        Field* to = destination.findField(from->fieldName());
        if (!to)
            continue;
        // The key is matched ignoring case and is tested before copiable, so it gets newKey even
        // on a read-only or counter field.
        if (to->fieldName().compare(keyField, Qt::CaseInsensitive) == 0) {
            if (Status s = to->setValue(newKey); !s) {
                destination.cancel();
                return s;
            }
            continue;
        }
        // Detail lines are copied while the parent is still being inserted, and each line gets the
        // same newKey in its own keyField column.
        if (from->kind() == FieldKind::Nested && to->kind() == FieldKind::Nested) {
            RecordSet* fromLines = from->nestedDataSet();
            RecordSet* toLines = to->nestedDataSet();
            if (fromLines && toLines)
                if (Status s = copyLines(*fromLines, *toLines, keyField, newKey); !s) {
                    destination.cancel();
                    return s;
                }
            continue;
        }
        if (!copiable(*to) || to->kind() == FieldKind::Nested || from->kind() == FieldKind::Nested)
            continue;
        if (Status s = to->setValue(from->value()); !s) {
            destination.cancel();
            return s;
        }
    }
    return destination.post();
}

Status copyLines(RecordSet& source, RecordSet& destination, const QString& keyField, const QVariant& newKey)
{
    // A second cursor over the source's lines, so that its position is left alone.
    std::unique_ptr<RecordSet> cursor = source.cloneCursor();
    // The count is taken before copying, so records appended to the same set during the loop are
    // not visited.
    const int count = cursor->recordCount();
    if (count == 0)
        return {};
    if (Status s = cursor->first(); !s)
        return s;
    for (int n = 0; n < count; ++n) {
        if (Status s = copyCurrent(*cursor, destination, keyField, newKey); !s)
            return s;
        if (Status s = cursor->next(); !s)
            return s;
    }
    return {};
}

} // namespace

Status copyRecord(const RecordSet& source, RecordSet& destination, const QString& keyField, const QVariant& newKey)
{
    if (source.isEmpty())
        return Error(VTEXT("No se puede realizar esta operación en un conjunto de datos vacío."));
    // Appending to the same set would move its current record off the one being read, so a second
    // cursor is placed on the source's bookmark first.
    if (&source == &destination) {
        std::unique_ptr<RecordSet> cursor = source.cloneCursor();
        if (Status s = cursor->gotoBookmark(source.bookmark()); !s)
            return s;
        return copyCurrent(*cursor, destination, keyField, newKey);
    }
    return copyCurrent(source, destination, keyField, newKey);
}

Status copyDataSet(RecordSet& source, RecordSet& destination, const QString& keyField, const QVariant& newKey)
{
    if (!source.active() || !destination.active())
        return Error(VTEXT("No se puede realizar esta operación con el conjunto de datos cerrado."));
    if (Status s = destination.checkBrowseMode(); !s)
        return s;
    return copyLines(source, destination, keyField, newKey);
}

} // namespace velmora::recordset
