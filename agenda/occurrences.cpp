/*
 * Turns stored rows into the events one period shows. A first pass collects, for each pattern id,
 * the RECURRENCE-ID of each of its exceptions. A second pass expands each pattern with those
 * starts added to its excluded dates, and keeps any other row that overlaps the range. A stable
 * sort then orders the result by start.
 */
#include "agenda/occurrences.h"

#include "agenda/recurrence.h"

#include <QHash>

#include <algorithm>

namespace velmora::agenda {

bool overlaps(const Appointment& a, const QDateTime& from, const QDateTime& to)
{
    if (a.start >= to)
        return false;
    // A zero-length event exactly at `from` counts, but an event that ends exactly at `from` does
    // not, because its finish is not after `from` and it has nonzero length.
    return a.finish > from || (a.finish == a.start && a.start >= from);
}

Appointment occurrenceOf(const Appointment& pattern, const QDateTime& start)
{
    Appointment o = pattern;
    o.type = EventType::Occurrence;
    o.parentId = pattern.id;
    o.id = 0;
    o.finish = start.addSecs(pattern.durationSecs());
    o.start = start;
    o.occurrenceStart = start;
    o.recurrenceInfo.clear();
    return o;
}

QList<Appointment> eventsInRange(const QList<Appointment>& rows, const QDateTime& from, const QDateTime& to)
{
    QList<Appointment> out;
    // The occurrences each series has replaced by an exception.
    QHash<qint64, QList<QDateTime>> replaced;
    for (const Appointment& r : rows)
        if (r.type == EventType::Exception && r.parentId != 0)
            replaced[r.parentId] << RecurrenceInfo::fromText(r.recurrenceInfo).recurrenceId;
    for (const Appointment& r : rows) {
        if (r.type == EventType::Pattern) {
            RecurrenceInfo info = RecurrenceInfo::fromText(r.recurrenceInfo);
            // Without these additions both the exception and the occurrence it replaces would be
            // shown at the replaced start.
            info.exdates += replaced.value(r.id);
            for (const QDateTime& t : expandOccurrences(info, r.start, r.durationSecs(), from, to))
                out << occurrenceOf(r, t);
        } else if (overlaps(r, from, to)) {
            Appointment a = r;
            if (a.type == EventType::Exception)
                a.occurrenceStart = RecurrenceInfo::fromText(a.recurrenceInfo).recurrenceId;
            out << a;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Appointment& a, const Appointment& b) {
        if (a.start != b.start)
            return a.start < b.start;
        // At equal starts all-day events come first; the stable sort keeps row order for any other
        // ties.
        return a.allDay() && !b.allDay();
    });
    return out;
}

} // namespace velmora::agenda
