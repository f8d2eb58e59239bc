/*
 * Loads the company's configuracion row once into a map keyed by case-folded column name, serves
 * typed reads from that map, and writes changes back with one parameterised UPDATE. open() calls
 * close() first and sets m_db and m_open only after the row has been read, so a failed open leaves
 * the object closed. Each stored value passes through Database::fromStorage with the column kind
 * taken from the schema. post() needs a successful open() and updates memory only after the
 * statement succeeds.
 */
#include "data/services/configuration.h"

#include "data/localization/shown_text.h"

#include <QSqlRecord>

namespace velmora {

Status Configuration::open(Database& db)
{
    close();
    auto q = db.select(QStringLiteral("SELECT * FROM configuracion"));
    if (!q)
        return q.error();
    // The record's field names are taken before next(); the loop below uses them for both the
    // spelling kept in m_columns and the folded map key.
    const QSqlRecord rec = q->record();
    const auto schemaColumns = db.schema().columns(db.schema().tableName(QStringLiteral("configuracion")));
    // Column kinds are keyed by folded name so they match the folded names of the result set; a
    // column the schema does not list converts as Unknown.
    QHash<QString, sql::ColumnKind> kinds;
    for (const auto& c : schemaColumns)
        kinds.insert(c.name.toCaseFolded(), c.kind);
    if (!q->next())
        return Error(VTEXT("La tabla de configuración está vacía."));
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        m_columns << name;
        m_values.insert(name.toCaseFolded(),
                        Database::fromStorage(q->value(i), kinds.value(name.toCaseFolded(), sql::ColumnKind::Unknown)));
    }
    m_db = &db;
    m_open = true;
    return Status::success();
}

void Configuration::close()
{
    m_open = false;
    m_columns.clear();
    m_values.clear();
}

bool Configuration::has(const QString& column) const { return m_values.contains(column.toCaseFolded()); }

QVariant Configuration::value(const QString& column) const { return m_values.value(column.toCaseFolded()); }

void Configuration::setInMemory(const QString& column, const QVariant& value)
{
    // Unknown columns are ignored, so the map never gains a name the table lacks.
    if (has(column))
        m_values.insert(column.toCaseFolded(), value);
}

int Configuration::integer(const QString& column, int fallback) const
{
    const QVariant v = value(column);
    bool ok = false;
    // A missing column gives an invalid QVariant, which fails the conversion: integer("X", 7)
    // returns 7, and so does a value "abc"; a value "12" returns 12.
    const int n = v.toInt(&ok);
    return ok ? n : fallback;
}

double Configuration::number(const QString& column, double fallback) const
{
    const QVariant v = value(column);
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok ? n : fallback;
}

QDate Configuration::date(const QString& column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

Status Configuration::post(const QVariantMap& changes)
{
    if (!m_open || !m_db)
        return Error(VTEXT("La configuración no está abierta."));
    if (changes.isEmpty())
        return Status::success();
    QStringList sets;
    QVariantMap params;
    int n = 0;
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        // Every key is checked before any SQL runs, so one unknown name rejects the whole change
        // set and nothing is written.
        if (!has(it.key()))
            return Error(VTEXT("La configuración no tiene el campo %1."), {it.key()});
        // Values go in as numbered parameters in map order: {"Moneda": "EUR", "Dec": 2} becomes
        // "SET [Dec] = :P0, [Moneda] = :P1".
        const QString p = QStringLiteral("P%1").arg(n++);
        sets << QStringLiteral("[%1] = :%2").arg(it.key(), p);
        params.insert(p, it.value());
    }
    // There is no WHERE clause: the statement updates every row of the table, which is the single
    // configuration row.
    auto r = m_db->execute(QStringLiteral("UPDATE configuracion SET ") + sets.join(QStringLiteral(", ")), params);
    if (!r)
        return r.error();
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
        m_values.insert(it.key().toCaseFolded(), it.value());
    return Status::success();
}

} // namespace velmora
