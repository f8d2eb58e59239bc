#pragma once
// Copies between record sets by column name, as the forms copy documents.

#include "data/recordset/record_set.h"
#include "data/result.h"

#include <QString>
#include <QVariant>

namespace velmora::recordset {

// FillInDataSet: for every field of `destination` that `source` also has (names
// compared ignoring case), the source's current value goes into the destination's
// current record, which must be in edit or insert state. Skipped: counters of the
// destination, nested fields, and every field whose name occurs anywhere inside
// `ignore` (a plain, case-sensitive substring test: "ID_INGRESOS;Fecha" also skips a
// field named "ID").
Status fillInDataSet(const RecordSet& source, RecordSet& destination, const QString& ignore);

// CopyDataSet: every record of `source` is appended to `destination` and posted. The
// field named `keyField` gets `newKey`; every other field that the destination has,
// that is writable and not a counter, gets the source's value; a nested field is
// copied the same way, record by record (so the lines get `newKey` in their own
// `keyField` column, and new line keys come from the database). `source` may be the
// destination itself (a second cursor is used); only the records present when the
// copy starts are copied. The destination ends on the last copied record.
Status copyDataSet(RecordSet& source, RecordSet& destination, const QString& keyField, const QVariant& newKey);

// One record: the current record of `source` (with its lines) appended to `destination`.
Status copyRecord(const RecordSet& source, RecordSet& destination, const QString& keyField,
                  const QVariant& newKey);

} // namespace velmora::recordset
