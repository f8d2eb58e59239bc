#pragma once
// The rows of CALENDARIO: read by date range (with every pattern, since a series that
// began long ago may show now), written one appointment at a time, a pattern deleted
// with its exceptions in one transaction. Columns the field catalogue added to the
// table travel with every row in Appointment::custom.
//
// The per-user rule: with an owner set, only the rows whose IdUsuario is that user's
// are read.

#include "agenda/appointment.h"
#include "data/result.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

namespace velmora {
class Database;
class DataModuleMain;
}

namespace velmora::agenda {

class CalendarStore {
public:
    explicit CalendarStore(Database& db);

    Database& database() const { return m_db; }

    // Only the rows of this IdUsuario are read; empty: every row.
    void setOwner(const QString& idUsuario) { m_owner = idUsuario; }
    const QString& owner() const { return m_owner; }

    // UpdateCustomFields: the table's columns read again, so that columns added by the
    // settings window travel with the rows.
    Status refreshColumns();
    // Columns beyond the agenda's own, in table order.
    QStringList customColumns() const { return m_custom; }

    // Appointments and exceptions that overlap [from, to), every pattern starting
    // before `to` and every exception of those patterns (so that the occurrences they
    // replace are left out even when they were moved elsewhere).
    Result<QList<Appointment>> loadRange(const QDateTime& from, const QDateTime& to);
    // Every row (export).
    Result<QList<Appointment>> loadAll();
    Result<std::optional<Appointment>> find(qint64 id);
    Result<QList<Appointment>> exceptionsOf(qint64 patternId);
    // Rows whose reminder is due at `now` (AvisoFecha at or before it).
    Result<QList<Appointment>> dueReminderRows(const QDateTime& now);
    // The earliest AvisoFecha after `now`, if any.
    Result<std::optional<QDateTime>> nextReminderAfter(const QDateTime& now);

    // Writes a new row; `a.id` receives its key.
    Status insert(Appointment& a);
    Status update(const Appointment& a);
    // Deletes a row; a pattern goes with its exceptions.
    Status remove(qint64 id);

private:
    Status ensureColumns();
    Result<QList<Appointment>> read(const QString& where, const QVariantMap& params);
    QString ownerClause(QVariantMap& params, const QString& prefix = QStringLiteral(" AND ")) const;
    QVariantMap values(const Appointment& a) const;

    Database& m_db;
    QString m_owner;
    QString m_table;          // exact spelling
    QStringList m_columns;    // every column but the key
    QStringList m_custom;
    // Longest appointment seen, so that a range read can use the index on Comienzo.
    qint64 m_longestSecs = -1;
};

// The agenda's own columns, as a CALENDARIO row names them.
const QStringList& standardColumns();

} // namespace velmora::agenda
