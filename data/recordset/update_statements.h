#pragma once
// The statements that write one record of a change log into its table, in the Access
// dialect: INSERT of an inserted record, UPDATE and DELETE that find the record by its
// key columns alone (their values as loaded, so a changed key is still found). Every
// value is a bound parameter (:P1, :P2...); counters are never written; a null Yes/No
// value is written as false, since such a column is never null.

#include "data/recordset/field_def.h"
#include "data/recordset/record_store.h"
#include "data/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velmora::recordset {

struct UpdateStatement {
    QString sql;
    QVariantMap params;
};

// The key columns of one level: the names given, else the fields marked inKey, else
// `primaryKey` (the table's, from the schema). An empty list is an Error, since an
// UPDATE or DELETE without a key would touch every row.
Result<QList<int>> resolveKeyFields(const FieldDefs& defs, const QStringList& given,
                                    const QStringList& primaryKey, const QString& table);

// `tableColumns`, when not empty, limits the written columns to those of the table
// (a query may add computed or joined columns).
Result<UpdateStatement> buildInsert(const QString& table, const FieldDefs& defs, const Row& row,
                                    const QStringList& tableColumns = {});
// Writes only the columns whose value differs from `original`; no statement when none.
Result<std::optional<UpdateStatement>> buildUpdate(const QString& table, const FieldDefs& defs,
                                                   const QList<int>& keys, const Row& original,
                                                   const Row& row, const QStringList& tableColumns = {});
Result<UpdateStatement> buildDelete(const QString& table, const FieldDefs& defs, const QList<int>& keys,
                                    const Row& original);

} // namespace velmora::recordset
