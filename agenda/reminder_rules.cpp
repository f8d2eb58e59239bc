/*
 * Keeps two stored fields of a row. reminderDate is when its next reminder is due. For a series,
 * reminderResources holds the ISO text of the occurrence that reminder belongs to.
 * scheduleReminder sets both fields when a row is saved. dueReminderOf reads them at check time
 * and expands the series from the named occurrence up to now. dismissReminder and snoozeReminder
 * move them after the user acts. In each series calculation, the dates taken over by exception
 * rows are added to the rule's exclusions.
 */
#include "agenda/reminder_rules.h"

#include "agenda/occurrences.h"
#include "agenda/recurrence.h"

namespace velmora::agenda {

namespace {

QString occurrenceText(const QDateTime& t) { return t.toString(Qt::ISODate); }
// Blank or unreadable text yields an invalid date-time, which callers treat as "no occurrence
// named".
QDateTime occurrenceFrom(const QString& text) { return QDateTime::fromString(text.trimmed(), Qt::ISODate); }

RecurrenceInfo seriesInfo(const Appointment& pattern, const QList<QDateTime>& replaced)
{
    RecurrenceInfo info = RecurrenceInfo::fromText(pattern.recurrenceInfo);
    info.exdates += replaced;
    return info;
}

// Example: occurrence at 10:00 with reminderMinutes 15 gives reminderDate 09:45 and
// reminderResources naming 10:00. With no further occurrence, both fields are cleared.
void setSeriesReminder(Appointment& pattern, const std::optional<QDateTime>& occurrence)
{
    if (!occurrence) {
        pattern.reminderDate = {};
        pattern.reminderResources.clear();
        return;
    }
    pattern.reminderDate = occurrence->addSecs(-60LL * pattern.reminderMinutes);
    pattern.reminderResources = occurrenceText(*occurrence);
}

} // namespace

QString DueReminder::key() const
{
    return QStringLiteral("%1|%2|%3").arg(rowId).arg(occurrenceText(occurrenceStart), occurrenceText(dueAt));
}

void scheduleReminder(Appointment& row, const Appointment* before, const QDateTime& now)
{
    if (!row.reminder()) {
        row.reminderDate = {};
        row.reminderResources.clear();
        return;
    }
    // Nothing that affects the reminder changed, so the stored due time is kept. A reminder
    // already dismissed or moved on is not set back.
    if (before && before->reminder() && before->start == row.start && before->reminderMinutes == row.reminderMinutes
        && before->recurrenceInfo == row.recurrenceInfo && before->type == row.type) {
        row.reminderDate = before->reminderDate;
        row.reminderResources = before->reminderResources;
        return;
    }
    if (row.type == EventType::Pattern) {
        // The first occurrence not over yet.
        const RecurrenceInfo info = RecurrenceInfo::fromText(row.recurrenceInfo);
        // Searching from now minus the duration also finds an occurrence that has started but not
        // ended: a one-hour occurrence at 10:00, saved at 10:30, is searched from 09:30 and still
        // found.
        setSeriesReminder(row, nextOccurrence(info, row.start, now.addSecs(-row.durationSecs())));
        return;
    }
    row.reminderDate = row.start.addSecs(-60LL * row.reminderMinutes);
    row.reminderResources.clear();
}

std::optional<DueReminder> dueReminderOf(const Appointment& row, const QList<QDateTime>& replaced, const QDateTime& now,
                                         bool* reschedule)
{
    if (reschedule)
        *reschedule = false;
    if (!row.reminder() || !row.reminderDate.isValid() || row.reminderDate > now)
        return std::nullopt;
    if (row.type != EventType::Pattern) {
        DueReminder d;
        d.rowId = row.id;
        d.event = row;
        // An exception is identified by the occurrence it replaced, not by its possibly moved
        // start.
        d.occurrenceStart = row.type == EventType::Exception ? RecurrenceInfo::fromText(row.recurrenceInfo).recurrenceId
                                                             : row.start;
        d.dueAt = row.reminderDate;
        return d;
    }
    // The occurrences whose reminder time has come, from the one the row names.
    QDateTime from = occurrenceFrom(row.reminderResources);
    // A series whose reminder names no occurrence is expanded from its first start.
    if (!from.isValid())
        from = row.start;
    const RecurrenceInfo info = seriesInfo(row, replaced);
    // An occurrence is due once its start minus reminderMinutes has come. With 15 minutes and now
    // 09:45, the limit is 10:00:01; the extra second takes in the 10:00 occurrence.
    const QDateTime until = now.addSecs(60LL * row.reminderMinutes + 1);
    const QList<QDateTime> due = expandOccurrences(info, row.start, 0, from, until);
    // The named occurrence and all later ones up to the limit are excluded or gone.
    if (due.isEmpty()) {
        if (reschedule)
            *reschedule = true;
        return std::nullopt;
    }
    DueReminder d;
    d.rowId = row.id;
    // Several missed occurrences are collapsed into one reminder for the latest.
    d.occurrenceStart = due.last();
    d.event = occurrenceOf(row, d.occurrenceStart);
    // The stored due time, not the occurrence minus the minutes, so a snooze end gives a distinct
    // key.
    d.dueAt = row.reminderDate;
    return d;
}

void scheduleSeriesReminderFrom(Appointment& pattern, const QList<QDateTime>& replaced, const QDateTime& from)
{
    setSeriesReminder(pattern, nextOccurrence(seriesInfo(pattern, replaced), pattern.start, from));
}

void dismissReminder(Appointment& row, const DueReminder& due, const QList<QDateTime>& replaced)
{
    if (row.type != EventType::Pattern) {
        row.setReminder(false);
        row.reminderDate = {};
        row.reminderResources.clear();
        return;
    }
    // One second past the dismissed occurrence, so the search returns the next one and not the
    // same one again.
    scheduleSeriesReminderFrom(row, replaced, due.occurrenceStart.addSecs(1));
}

void snoozeReminder(Appointment& row, const DueReminder& due, const QDateTime& until)
{
    row.reminderDate = until;
    // The occurrence is pinned so the next check expands the series from it again.
    if (row.type == EventType::Pattern)
        row.reminderResources = occurrenceText(due.occurrenceStart);
}

} // namespace velmora::agenda
