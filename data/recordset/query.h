#pragma once
// A query over the company database (the data module's QueryClientes, the scripts'
// queries, SetQuery's result): a record set with SQL text, named parameters and an
// optional master record set whose current record fills the parameters of the same
// name and reopens the query when it moves (QueryProvincias follows QueryPaises).

#include "data/recordset/provider.h"
#include "data/recordset/record_set.h"
#include "data/result.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace velmora {
class Database;
}

namespace velmora::recordset {

class Query : public RecordSet {
    Q_OBJECT
public:
    explicit Query(Database& db, QObject* parent = nullptr);

    // SQL.Text, in the Access dialect. Changing it closes the query.
    QString sql() const { return m_sql; }
    void setSql(const QString& sql);

    // Params: set by name (ParamByName); names compare without case.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    QStringList paramNames() const; // as the statement names them
    void clearParams() { m_params.clear(); }

    // The master whose current record gives the parameters it has a column for.
    void setMaster(RecordSet* master);
    RecordSet* master() const { return m_master; }

    // Where ApplyUpdates writes (batch-optimistic queries); empty: read-only.
    void setUpdateTable(const QString& table, const QStringList& keyFields = {});

    // Runs the statement and shows its rows (Open); ExecSQL for statements without rows.
    Status open();
    Result<int> execSQL();
    Status refresh();
    Status applyUpdates();

    Database& database() const { return m_db; }

private:
    QVariantMap boundParams() const;

    Database& m_db;
    QString m_sql;
    QVariantMap m_params; // folded name -> value
    QPointer<RecordSet> m_master;
    QMetaObject::Connection m_masterLink;
    std::unique_ptr<Provider> m_provider;
    QString m_updateTable;
    QStringList m_updateKeys;
};

// SetQuery: a new query on the shared connection owned by `owner` (or the given one
// reused), with its SQL set and its master attached; it is not opened.
Query* SetQuery(Database& db, Query*& query, const QString& sql, RecordSet* master, QObject* owner);

} // namespace velmora::recordset
