#pragma once
// The live catalogue of a connection (tables, columns, Access kinds), read once and
// kept until a schema statement runs. Lookups ignore letter case, as Jet does.

#include "data/sql/schema_info.h"

#include <QHash>
#include <QSqlDatabase>

namespace velmora {

class DatabaseSchema final : public sql::SchemaInfo {
public:
    DatabaseSchema(const QSqlDatabase& db, sql::Backend backend);

    QString tableName(const QString& anyCase) const override;
    QList<sql::ColumnInfo> columns(const QString& table) const override;
    QStringList tables() const override;
    QStringList indexes(const QString& table) const override;
    QStringList searchIndexColumns(const QString& table) const override;

private:
    void loadSqlite(const QSqlDatabase& db);
    void loadPostgres(const QSqlDatabase& db);

    QStringList m_tables;                               // exact spelling, catalogue order
    QHash<QString, QString> m_byFolded;                 // folded name -> exact
    QHash<QString, QList<sql::ColumnInfo>> m_columns;   // exact table -> columns
    QHash<QString, QStringList> m_indexes;              // exact table -> index names
    QHash<QString, QStringList> m_searchColumns;        // exact table -> columns of its search index
};

} // namespace velmora
