#pragma once
// Fills a record set from a query of the company database and writes its change log
// back into one table (the DataSetProvider of the list windows). Nested detail lines
// are read with their own query per master record, its parameters taken from the
// master's columns by name ("SELECT * FROM INGRESOS_DATOS WHERE ID_INGRESOS =
// :ID_INGRESOS ORDER BY Posicion"), and written into their own table.
//
// ApplyUpdates writes everything in ONE transaction: deleted records first (a deleted
// master takes its stored lines with it), then modified and inserted records in their
// order, each master before its lines. Any failure (a database error, or an UPDATE or
// DELETE that does not find exactly one record) rolls back everything and leaves the
// change log as it was, so the user can correct and retry. On success the change log
// is merged and counters numbered by the database are written into the records.

#include "data/recordset/record_set.h"
#include "data/result.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace velmora {
class Database;
}

namespace velmora::recordset {

struct DetailSpec {
    QString fieldName;          // the nested field in the master ("QueryDetalles")
    QString table;              // "INGRESOS_DATOS"
    QString sql;                // parameters are filled from the master's columns by name
    QStringList keyFields;      // empty: fields marked inKey, else the table's primary key
    QStringList masterFields;   // link kept in step: master column...
    QStringList detailFields;   // ...copied into this line column (empty: same names)
    std::vector<DetailSpec> details;
};

class Provider {
public:
    // keyFields empty: fields marked inKey at apply time, else the table's primary key.
    Provider(Database& db, QString table, QStringList keyFields = {});

    void addDetail(DetailSpec detail) { m_details.push_back(std::move(detail)); }
    const QString& table() const { return m_table; }
    QStringList& keyFields() { return m_keyFields; }

    // Runs the query and opens `set` on its rows (closing it first). Values are typed
    // by the table's column types (a date is a QDateTime, a Yes/No a bool); the key
    // columns are marked inKey. The nested lines are read for every master record.
    Status open(RecordSet& set, const QString& sql, const QVariantMap& params = {});

    // Posts a pending edit, then writes the change log as described above.
    Status applyUpdates(RecordSet& set);

private:
    struct Level;
    Database& m_db;
    QString m_table;
    QStringList m_keyFields;
    std::vector<DetailSpec> m_details;
};

} // namespace velmora::recordset
