/*
 * Query is a RecordSet that runs its SQL through a Provider created on first open. The table that
 * types the values is the update table when one is set, otherwise the first table named after
 * FROM. Parameters are stored by case-folded name without a leading colon. When the statement is
 * bound, the master's current-record fields of the same name override them. The master link
 * reopens an active query whenever the master signals a change with a null field.
 */
#include "data/recordset/query.h"

#include "data/database.h"
#include "data/localization/shown_text.h"

#include <QRegularExpression>

namespace velmora::recordset {

Query::Query(Database& db, QObject* parent) : RecordSet(parent), m_db(db) {}

void Query::setSql(const QString& sql)
{
    // The same text does nothing, so an open query is not closed for nothing.
    if (sql == m_sql)
        return;
    close();
    m_sql = sql;
    // A provider tied to an update table survives new SQL. Otherwise it is dropped, so that open
    // picks the table again from the new FROM.
    if (m_updateTable.isEmpty())
        m_provider.reset();
}

void Query::setParam(const QString& name, const QVariant& value)
{
    QString key = name;
    // ":Pais" and "pais" end up under the same key.
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    m_params.insert(key.toCaseFolded(), value);
}

QVariant Query::param(const QString& name) const
{
    QString key = name;
    if (key.startsWith(QLatin1Char(':')))
        key.remove(0, 1);
    return m_params.value(key.toCaseFolded());
}

QStringList Query::paramNames() const
{
    QStringList names;
    // Names come from the translated statement, in order of appearance, with duplicates dropped
    // without regard to case.
    for (const QString& n : m_db.translate(m_sql).parameters)
        if (!names.contains(n, Qt::CaseInsensitive))
            names << n;
    return names;
}

void Query::setMaster(RecordSet* master)
{
    // Only one master link exists at a time; the old connection is cut first.
    if (m_masterLink)
        disconnect(m_masterLink);
    m_master = master;
    if (!master)
        return;
    // A move of the master (a null field) reopens the detail on the new record.
    m_masterLink = connect(master, &RecordSet::dataChanged, this, [this](Field* field) {
        // Changes to a single field do not reopen the query, and a closed query stays closed.
        if (field == nullptr && active())
            (void)refresh();
    });
}

void Query::setUpdateTable(const QString& table, const QStringList& keyFields)
{
    m_updateTable = table;
    m_updateKeys = keyFields;
    // The reset makes the next open build a provider with the new table and keys.
    m_provider.reset();
}

QVariantMap Query::boundParams() const
{
    // The master's current record is the source of the parameters it has a column for.
    QVariantMap out;
    for (const QString& name : paramNames()) {
        // The master is used only while it is active. Otherwise the stored parameter applies,
        // which is an invalid QVariant if it was never set.
        Field* f = (m_master && m_master->active()) ? m_master->findField(name) : nullptr;
        out.insert(name, f ? f->value() : param(name));
    }
    return out;
}

Status Query::open()
{
    if (m_sql.trimmed().isEmpty())
        return Error(VTEXT("La consulta no tiene instrucción SQL."));
    if (!m_provider) {
        // A read-only query still types its values by the table it reads (its first one).
        QString table = m_updateTable;
        if (table.isEmpty()) {
            // Takes the first identifier after FROM, skipping opening parentheses and an optional
            // "[". For example, "FROM (CLIENTES" gives CLIENTES, which is then resolved through
            // the schema.
            static const QRegularExpression from(QStringLiteral("\\bFROM\\s+\\(*\\s*\\[?([A-Za-z_][A-Za-z0-9_]*)"),
                                                 QRegularExpression::CaseInsensitiveOption);
            const auto m = from.match(m_sql);
            if (m.hasMatch())
                table = m_db.schema().tableName(m.captured(1));
        }
        m_provider = std::make_unique<Provider>(m_db, table, m_updateKeys);
    }
    return m_provider->open(*this, m_sql, boundParams());
}

// Reopens with freshly bound parameters, so it picks up the master's current record.
Status Query::refresh()
{
    close();
    return open();
}

Result<int> Query::execSQL()
{
    return m_db.execute(m_sql, boundParams());
}

Status Query::applyUpdates()
{
    // Without an update table, the provider's table only types values, so applying is refused.
    // Applying is also refused before the first open, when no provider exists.
    if (m_updateTable.isEmpty() || !m_provider)
        return Error(VTEXT("La consulta es de solo lectura."));
    return m_provider->applyUpdates(*this);
}

// An existing query is reused and keeps its owner. setSql closes it only if the text changed.
Query* SetQuery(Database& db, Query*& query, const QString& sql, RecordSet* master, QObject* owner)
{
    if (!query)
        query = new Query(db, owner);
    query->setSql(sql);
    query->setMaster(master);
    return query;
}

} // namespace velmora::recordset
