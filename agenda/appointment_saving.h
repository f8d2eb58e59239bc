#pragma once
// The agenda's writes: an appointment or a whole series saved from the editor, an
// occurrence of a series changed (it becomes an exception row) or removed (its start
// joins the pattern's EXDATE), an appointment or series deleted, a reminder made for
// another window (CrearAlarma). Each write is one transaction and is announced to
// the open calendars.

#include "agenda/appointment.h"
#include "agenda/calendar_store.h"
#include "data/result.h"

#include <QDate>
#include <QDateTime>

namespace velmora::agenda {

// The entry CrearAlarma proposes: `date` at 08:00 for 30 minutes, all day, busy,
// resource 1, reminding 1,440 minutes before its start. Not stored.
Appointment reminderAppointment(const QString& table, const QString& key, const QString& link, const QDate& date,
                                const QString& subject, const QString& location, const QString& body);

// Saving from the editor: the creator (when the current user is known) and the time
// of the change are stamped, the reminder scheduled, and the row written. A series
// whose rule or start changed loses its exceptions and removed dates, which belonged
// to the old dates.
Status saveAppointment(CalendarStore& store, Appointment& a, const QString& userId, const QDateTime& now);

// A shown occurrence changed (moved, resized or edited): an unchanged occurrence
// becomes an exception row of its series; an exception is updated.
Status saveOccurrence(CalendarStore& store, Appointment& occurrence, const QString& userId, const QDateTime& now);

// Deletes what a shown event stands for: an appointment or a whole series (`whole`
// for an occurrence), or one occurrence of a series.
Status deleteEvent(CalendarStore& store, const Appointment& shown, bool wholeSeries);

// The shown event moved or resized in the calendar to [start, finish).
Status moveEvent(CalendarStore& store, const Appointment& shown, const QDateTime& start, const QDateTime& finish,
                 const QString& userId, const QDateTime& now);

} // namespace velmora::agenda
