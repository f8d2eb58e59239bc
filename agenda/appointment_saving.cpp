/*
 * Carries out the agenda's writes through CalendarStore. Each entry point opens a transaction and
 * announces the change through CalendarChanges only after a successful commit. saveAppointment is
 * the core. saveOccurrence turns an unchanged occurrence into a new exception row before calling
 * it, and moveEvent rereads the stored row and goes through saveOccurrence.
 */
#include "agenda/appointment_saving.h"

#include "agenda/calendar_changes.h"
#include "agenda/recurrence.h"
#include "agenda/reminder_rules.h"
#include "data/database.h"
#include "data/localization/shown_text.h"

namespace velmora::agenda {

namespace {

void stamp(Appointment& a, const QString& userId, const QDateTime& now)
{
    // An empty user id keeps the entry's previous IdUsuario; the modification time is always set.
    if (!userId.isEmpty())
        a.idUsuario = userId;
    a.lastModificationTime = now;
}

Status announce(Status s)
{
    if (s)
        CalendarChanges::instance().notify();
    return s;
}

// Adds `start` to the pattern's removed occurrences.
Status excludeOccurrence(CalendarStore& store, qint64 patternId, const QDateTime& start)
{
    auto pattern = store.find(patternId);
    if (!pattern)
        return pattern.error();
    if (!*pattern)
        return Error(VTEXT("El registro ha sido eliminado."));
    Appointment p = **pattern;
    RecurrenceInfo info = RecurrenceInfo::fromText(p.recurrenceInfo);
    // A start that is already excluded is not added twice.
    if (!info.exdates.contains(start))
        info.exdates << start;
    p.recurrenceInfo = info.toText();
    return store.update(p);
}

} // namespace

Appointment reminderAppointment(const QString& table, const QString& key, const QString& link, const QDate& date,
                                const QString& subject, const QString& location, const QString& body)
{
    Appointment a;
    a.tabla = table;
    a.clave = key;
    a.campo = link;
    a.start = QDateTime(date, QTime(8, 0));
    a.finish = a.start.addSecs(30 * 60);
    a.options = option::Enabled | option::AllDay | option::Reminder;
    a.reminderMinutes = 1440;
    a.state = int(ShowAs::Busy);
    a.resourceId = 1;
    a.subject = subject;
    a.location = location;
    a.message = body;
    return a;
}

Status saveAppointment(CalendarStore& store, Appointment& a, const QString& userId, const QDateTime& now)
{
    Transaction t = store.database().transaction();
    std::optional<Appointment> before;
    // An existing row is read back first so that its old rule, start and reminder can be compared
    // with the edited values; a row gone from the table is an error, not a new insert.
    if (a.id != 0) {
        auto found = store.find(a.id);
        if (!found)
            return found.error();
        if (!*found)
            return Error(VTEXT("El registro ha sido eliminado."));
        before = *found;
    }
    stamp(a, userId, now);
    if (before && before->type == EventType::Pattern) {
        const RecurrenceInfo old = RecurrenceInfo::fromText(before->recurrenceInfo);
        RecurrenceInfo info = RecurrenceInfo::fromText(a.recurrenceInfo);
        // Exceptions belong to the old dates, so they are removed when the entry stops being a
        // pattern, its rrule changes or its start moves; editing only the subject keeps them.
        if (a.type != EventType::Pattern || old.rrule != info.rrule || before->start != a.start) {
            auto exceptions = store.exceptionsOf(a.id);
            if (!exceptions)
                return exceptions.error();
            for (const Appointment& e : *exceptions)
                if (Status s = store.remove(e.id); !s)
                    return s;
            info.exdates.clear();
            a.recurrenceInfo = a.type == EventType::Pattern ? info.toText() : QString();
        }
    }
    // The previous row, or null for a new entry, is passed so the reminder is worked out before
    // the write and AvisoFecha is stored with the row.
    scheduleReminder(a, before ? &*before : nullptr, now);
    if (Status s = a.id == 0 ? store.insert(a) : store.update(a); !s)
        return s;
    return announce(t.commit());
}

Status saveOccurrence(CalendarStore& store, Appointment& o, const QString& userId, const QDateTime& now)
{
    if (o.type != EventType::Occurrence)
        return saveAppointment(store, o, userId, now);
    // The copy gets id 0 so it is inserted as a new row, and its RecurrenciaInfo holds only the
    // occurrence's original start as recurrence id; o takes the saved copy only when the save
    // succeeds.
    Appointment e = o;
    e.type = EventType::Exception;
    e.id = 0;
    RecurrenceInfo info;
    info.recurrenceId = o.occurrenceStart;
    e.recurrenceInfo = info.toText();
    Status s = saveAppointment(store, e, userId, now);
    if (s)
        o = e;
    return s;
}

Status deleteEvent(CalendarStore& store, const Appointment& shown, bool wholeSeries)
{
    Transaction t = store.database().transaction();
    switch (shown.type) {
    case EventType::Normal:
    case EventType::Pattern:
        if (Status s = store.remove(shown.id); !s)
            return s;
        break;
    case EventType::Occurrence:
        if (Status s = wholeSeries ? store.remove(shown.parentId) : excludeOccurrence(store, shown.parentId, shown.occurrenceStart); !s)
            return s;
        break;
    case EventType::Exception:
        // Deleting the whole series from an exception removes its pattern, whose removal also
        // takes the pattern's exceptions; a lone exception is removed and its original start
        // excluded so the pattern does not show it again.
        if (wholeSeries && shown.parentId != 0) {
            if (Status s = store.remove(shown.parentId); !s)
                return s;
        } else {
            if (Status s = store.remove(shown.id); !s)
                return s;
            if (shown.parentId != 0)
                if (Status s = excludeOccurrence(store, shown.parentId, shown.occurrenceStart); !s)
                    return s;
        }
        break;
    }
    return announce(t.commit());
}

Status moveEvent(CalendarStore& store, const Appointment& shown, const QDateTime& start, const QDateTime& finish,
                 const QString& userId, const QDateTime& now)
{
    // An unchanged occurrence exists only in memory and is moved as shown; any other event is
    // reread so stale values are not written over the row.
    Appointment a = shown;
    if (shown.type != EventType::Occurrence) {
        auto stored = store.find(shown.id);
        if (!stored)
            return stored.error();
        if (!*stored)
            return Error(VTEXT("El registro ha sido eliminado."));
        a = **stored;
    }
    a.start = start;
    a.finish = std::max(start, finish);
    return saveOccurrence(store, a, userId, now);
}

} // namespace velmora::agenda
