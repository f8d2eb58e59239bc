#pragma once
// When a reminder is due, worked out from the stored dates alone. AvisoFecha holds the
// moment the next reminder of a row is due (the start minus AvisoMinutos, or the end of
// a snooze); a row without a pending reminder has none. For a series, AvisosRecursos
// names the occurrence that reminder belongs to, so that each occurrence reminds once:
// dismissing it moves AvisoFecha on to the next occurrence.

#include "agenda/appointment.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace velmora::agenda {

struct DueReminder {
    qint64 rowId = 0;           // the stored row (the pattern of a series)
    Appointment event;          // what is due: the appointment, or the occurrence of a series
    QDateTime occurrenceStart;
    QDateTime dueAt;            // AvisoFecha when it fell due
    // One identity per occurrence and due time: a snoozed reminder falls due again.
    QString key() const;
    bool operator==(const DueReminder& o) const { return key() == o.key(); }
};

// AvisoFecha and AvisosRecursos for a row about to be saved. `before` is the row as
// stored (null for a new one): an unchanged start, reminder and minutes keep the
// pending reminder as it is, so saving a past appointment does not remind again.
void scheduleReminder(Appointment& row, const Appointment* before, const QDateTime& now);

// What a row whose AvisoFecha has come reminds of at `now`. For a series: the latest
// occurrence whose reminder time has come (an occurrence changed into an exception
// reminds through its own row). Nullopt when nothing is due; `reschedule` then says
// whether the row's pending reminder should move (its occurrence was removed).
std::optional<DueReminder> dueReminderOf(const Appointment& row, const QList<QDateTime>& replacedOccurrences,
                                         const QDateTime& now, bool* reschedule = nullptr);

// The row's reminder for the first occurrence at or after `from` (a series), or none.
void scheduleSeriesReminderFrom(Appointment& pattern, const QList<QDateTime>& replacedOccurrences,
                                const QDateTime& from);

// Dismissing: a single appointment's reminder is switched off; a series reminds next
// for the occurrence after the dismissed one.
void dismissReminder(Appointment& row, const DueReminder& due, const QList<QDateTime>& replacedOccurrences);
// Snoozing: due again at `until`, for the same occurrence.
void snoozeReminder(Appointment& row, const DueReminder& due, const QDateTime& until);

} // namespace velmora::agenda
