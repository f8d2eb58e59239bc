/*
 * Converts CALENDARIO rows to and from iCalendar text with libical. Export loads every row, builds
 * one VEVENT per row, gives an exception its pattern's UID so the pair is joined by RECURRENCE-ID,
 * and serialises the calendar. Import parses the text, gathers its VEVENTs, skips those whose UID
 * is already a row's syncId, and inserts the rest in two passes inside one transaction: series and
 * single events first, recording each new pattern row by UID, then the RECURRENCE-ID components,
 * which become exceptions of those rows. Times are written without a zone and read back as local
 * time; fields only the agenda has travel in X-VELMORA properties.
 */
#include "agenda/icalendar.h"

#include "agenda/calendar_changes.h"
#include "agenda/recurrence.h"
#include "agenda/reminder_rules.h"
#include "data/database.h"
#include "data/local_time.h"
#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"

#include <libical/ical.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace velmora::agenda {

namespace {

// Lets a parsed or built root be freed when its Component leaves scope, including on every early
// return.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Indexed by the ShowAs value clamped to 0..3; busyState maps the text back by position.
const char* const kBusyStatus[4] = {"FREE", "TENTATIVE", "BUSY", "OOF"};

// Leaves the zone unset, so the time is written as local wall-clock time with neither TZID nor Z;
// milliseconds are dropped.
icaltimetype floating(const QDateTime& t)
{
    icaltimetype it = icaltime_null_time();
    it.year = t.date().year();
    it.month = t.date().month();
    it.day = t.date().day();
    it.hour = t.time().hour();
    it.minute = t.time().minute();
    it.second = t.time().second();
    return it;
}

// is_date makes libical write a DATE value with no time part.
icaltimetype dateOnly(const QDate& d)
{
    icaltimetype it = icaltime_null_date();
    it.year = d.year();
    it.month = d.month();
    it.day = d.day();
    it.is_date = 1;
    return it;
}

// Empty values are not written at all, and on import xValue then returns an empty string for them.
void addX(icalcomponent* c, const char* name, const QString& value)
{
    if (value.isEmpty())
        return;
    icalproperty* p = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(c, p);
}

// Returns the first X property whose name matches without regard to case, or an empty string.
QString xValue(icalcomponent* c, const char* name)
{
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        const char* n = icalproperty_get_x_name(p);
        if (n && qstricmp(n, name) == 0)
            return QString::fromUtf8(icalproperty_get_x(p));
    }
    return {};
}

QString utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Whether an all-day entry runs from midnight to a later midnight, as a DATE value says.
bool wholeDays(const Appointment& a)
{
    return a.start.time() == QTime(0, 0) && a.finish.time() == QTime(0, 0) && a.finish > a.start;
}

// Returns a new component that is not freed here; exportICalendar adds it to the calendar, whose
// owner frees it.
icalcomponent* eventComponent(const Appointment& a, const QString& uid)
{
    icalcomponent* e = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(e, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(e, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    if (a.allDay()) {
        // A DATE DTEND is exclusive: an entry from midnight to midnight uses the finish's date,
        // any other the day after it. An entry from day D 09:00 to day D+1 18:00 gets DTEND D+2,
        // with its exact times in the X-VELMORA properties; the max keeps at least one day.
        const QDate last = wholeDays(a) ? a.finish.date() : a.finish.date().addDays(1);
        icalcomponent_add_property(e, icalproperty_new_dtstart(dateOnly(a.start.date())));
        icalcomponent_add_property(e, icalproperty_new_dtend(dateOnly(std::max(last, a.start.date().addDays(1)))));
        if (!wholeDays(a)) {
            addX(e, "X-VELMORA-START", icalDateTime(a.start));
            addX(e, "X-VELMORA-END", icalDateTime(a.finish));
        }
        addX(e, "X-MICROSOFT-CDO-ALLDAYEVENT", QStringLiteral("TRUE"));
    } else {
        icalcomponent_add_property(e, icalproperty_new_dtstart(floating(a.start)));
        icalcomponent_add_property(e, icalproperty_new_dtend(floating(a.finish)));
    }
    if (!a.subject.isEmpty())
        icalcomponent_add_property(e, icalproperty_new_summary(a.subject.toUtf8().constData()));
    if (!a.location.isEmpty())
        icalcomponent_add_property(e, icalproperty_new_location(a.location.toUtf8().constData()));
    if (!a.message.isEmpty())
        icalcomponent_add_property(e, icalproperty_new_description(a.message.toUtf8().constData()));
    // Clamping keeps the kBusyStatus index in range; a state of 7 would be exported as OOF.
    const int state = std::clamp(a.state, 0, 3);
    icalcomponent_add_property(e, icalproperty_new_transp(state == int(ShowAs::Free) ? ICAL_TRANSP_TRANSPARENT
                                                                                       : ICAL_TRANSP_OPAQUE));
    addX(e, "X-MICROSOFT-CDO-BUSYSTATUS", QString::fromLatin1(kBusyStatus[state]));
    if (a.color != kNoColor)
        addX(e, "X-VELMORA-COLOR", QStringLiteral("#%1").arg(a.color & 0xffffff, 6, 16, QLatin1Char('0')).toUpper());
    addX(e, "X-VELMORA-TABLA", a.tabla);
    addX(e, "X-VELMORA-CLAVE", a.clave);
    addX(e, "X-VELMORA-CAMPO", a.campo);
    if (a.lastModificationTime.isValid())
        icalcomponent_add_property(e, icalproperty_new_lastmodified(floating(a.lastModificationTime)));

    const RecurrenceInfo info = RecurrenceInfo::fromText(a.recurrenceInfo);
    // Only a pattern with rule text writes RRULE and EXDATE; the errno reset discards any error
    // the rule parse left in libical's global state.
    if (a.type == EventType::Pattern && !info.rrule.isEmpty()) {
        icalcomponent_add_property(e, icalproperty_new_rrule(icalrecurrencetype_from_string(info.rrule.toUtf8().constData())));
        icalerror_clear_errno();
        for (const QDateTime& x : info.exdates)
            icalcomponent_add_property(e, icalproperty_new_exdate(floating(x)));
    }
    if (a.type == EventType::Exception && info.recurrenceId.isValid())
        icalcomponent_add_property(e, icalproperty_new_recurrenceid(floating(info.recurrenceId)));

    if (a.reminder()) {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        // A relative trigger: 15 reminder minutes give a duration of -900 seconds, that is, before
        // the start.
        icaltriggertype trigger = icaltriggertype_from_int(0);
        trigger.duration = icaldurationtype_from_int(-60 * a.reminderMinutes);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description(
                                              (a.subject.isEmpty() ? QStringLiteral("Reminder") : a.subject).toUtf8().constData()));
        icalcomponent_add_component(e, alarm);
    }
    return e;
}

// A time of the file in this computer's local time.
QDateTime localTime(icaltimetype t, const char* tzid = nullptr)
{
    // A null time gives an invalid QDateTime and a DATE gives local midnight; a time with neither
    // its own zone nor a known TZID is taken as local wall clock, any other goes through seconds
    // since the epoch into local time.
    if (icaltime_is_null_time(t))
        return {};
    if (t.is_date)
        return QDateTime(QDate(t.year, t.month, t.day), QTime(0, 0));
    const icaltimezone* zone = t.zone;
    if (!zone && tzid)
        zone = icaltimezone_get_builtin_timezone(tzid);
    if (!zone)
        return localWallClock(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
    const time_t secs = icaltime_as_timet_with_zone(t, zone);
    return QDateTime::fromSecsSinceEpoch(qint64(secs)).toLocalTime();
}

const char* tzidOf(icalproperty* p)
{
    icalparameter* tz = p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
    return tz ? icalparameter_get_tzid(tz) : nullptr;
}

QDateTime propertyTime(icalproperty* p, icalcomponent* event)
{
    if (!p)
        return {};
    return localTime(icalproperty_get_datetime_with_component(p, event), tzidOf(p));
}

// UNTIL in UTC or as a date becomes a floating local time, as the series' start is.
QString floatingRule(const QString& rrule)
{
    // UNTIL is made comparable with the floating start: a bare yyyyMMdd becomes that day at
    // 23:59:59, a time with Z is converted from UTC to local time, a time without Z is read as
    // local wall clock. Only the first UNTIL is rewritten, and an unreadable one stays as it was.
    static const QRegularExpression until(QStringLiteral("UNTIL=(\\d{8})(T(\\d{6})(Z?))?"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = rrule;
    auto m = until.match(out);
    if (!m.hasMatch())
        return out;
    QDateTime t;
    const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
    if (m.captured(2).isEmpty()) {
        t = QDateTime(d, QTime(23, 59, 59));
    } else {
        t = localWallClock(d, QTime::fromString(m.captured(3), QStringLiteral("HHmmss")));
        if (!m.captured(4).isEmpty())
            t = QDateTime(d, t.time(), Qt::UTC).toLocalTime();
    }
    if (t.isValid())
        out.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("UNTIL=") + icalDateTime(t));
    return out;
}

int busyState(icalcomponent* e)
{
    // The busy status property decides first, then TRANSP:TRANSPARENT gives Free, and anything
    // else is Busy.
    const QString status = xValue(e, "X-MICROSOFT-CDO-BUSYSTATUS").toUpper();
    for (int i = 0; i < 4; ++i)
        if (status == QLatin1String(kBusyStatus[i]))
            return i;
    if (icalcomponent_get_first_property(e, ICAL_TRANSP_PROPERTY)
        && icalproperty_get_transp(icalcomponent_get_first_property(e, ICAL_TRANSP_PROPERTY)) == ICAL_TRANSP_TRANSPARENT)
        return int(ShowAs::Free);
    return int(ShowAs::Busy);
}

// The first display alarm relative to the start: minutes before it.
std::optional<int> reminderMinutes(icalcomponent* e)
{
    // Alarms with an absolute time or related to the end are skipped. The first relative one gives
    // -seconds / 60: -900 gives 15, while a trigger 90 seconds after the start gives -1 and is
    // raised to 0.
    for (icalcomponent* alarm = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(e, ICAL_VALARM_COMPONENT)) {
        icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!p)
            continue;
        const icaltriggertype trigger = icalproperty_get_trigger(p);
        if (!icaltime_is_null_time(trigger.time))
            continue;
        icalparameter* related = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
        if (related && icalparameter_get_related(related) == ICAL_RELATED_END)
            continue;
        const int secs = icaldurationtype_as_int(trigger.duration);
        return std::max(0, -secs / 60);
    }
    return std::nullopt;
}

Appointment appointmentOf(icalcomponent* e)
{
    Appointment a;
    icalproperty* startProp = icalcomponent_get_first_property(e, ICAL_DTSTART_PROPERTY);
    a.start = propertyTime(startProp, e);
    const icaltimetype rawStart = icalcomponent_get_dtstart(e);
    const icaltimetype rawEnd = icalcomponent_get_dtend(e);
    icalproperty* endProp = icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY);
    // Without DTEND, the gap between libical's raw end and start is added to the local start.
    if (endProp)
        a.finish = propertyTime(endProp, e);
    else if (!icaltime_is_null_time(rawEnd))
        a.finish = a.start.addSecs(qint64(icaltime_as_timet(rawEnd) - icaltime_as_timet(rawStart)));
    // A DATE start marks the entry all-day and gives it at least one day; the exact times written
    // by eventComponent replace the DATE values only when both are present and readable.
    if (rawStart.is_date) {
        a.setAllDay(true);
        if (!a.finish.isValid() || a.finish <= a.start)
            a.finish = a.start.addDays(1);
        const QDateTime start = fromIcalDateTime(xValue(e, "X-VELMORA-START"));
        const QDateTime end = fromIcalDateTime(xValue(e, "X-VELMORA-END"));
        if (start.isValid() && end.isValid()) {
            a.start = start;
            a.finish = end;
        }
    } else if (xValue(e, "X-MICROSOFT-CDO-ALLDAYEVENT").compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0) {
        a.setAllDay(true);
    }
    // Guarantees finish is never before start, whatever the file held.
    if (!a.finish.isValid() || a.finish < a.start)
        a.finish = a.start;
    a.subject = utf8(icalcomponent_get_summary(e));
    a.location = utf8(icalcomponent_get_location(e));
    a.message = utf8(icalcomponent_get_description(e));
    a.state = busyState(e);
    const QString color = xValue(e, "X-VELMORA-COLOR");
    // Only the "#RRGGBB" form is accepted; anything else leaves the default colour.
    if (color.startsWith(QLatin1Char('#')) && color.size() == 7) {
        bool ok = false;
        const int rgb = color.mid(1).toInt(&ok, 16);
        if (ok)
            a.color = rgb;
    }
    a.tabla = xValue(e, "X-VELMORA-TABLA");
    a.clave = xValue(e, "X-VELMORA-CLAVE");
    a.campo = xValue(e, "X-VELMORA-CAMPO");
    // The UID becomes syncId, which later imports compare against to skip events already present.
    a.syncId = utf8(icalcomponent_get_uid(e));
    if (auto minutes = reminderMinutes(e)) {
        a.setReminder(true);
        a.reminderMinutes = *minutes;
    }
    return a;
}

RecurrenceInfo recurrenceOf(icalcomponent* e)
{
    RecurrenceInfo info;
    if (icalproperty* r = icalcomponent_get_first_property(e, ICAL_RRULE_PROPERTY))
        info.rrule = floatingRule(utf8(icalproperty_get_value_as_string(r)));
    for (icalproperty* x = icalcomponent_get_first_property(e, ICAL_EXDATE_PROPERTY); x;
         x = icalcomponent_get_next_property(e, ICAL_EXDATE_PROPERTY)) {
        const QDateTime t = propertyTime(x, e);
        if (t.isValid())
            info.exdates << t;
    }
    return info;
}

} // namespace

// The first loop maps every row to its UID so that an exception finds its pattern's UID whatever
// the row order; a row without syncId gets "velmora-" plus its key.
Result<QByteArray> exportICalendar(CalendarStore& store)
{
    auto rows = store.loadAll();
    if (!rows)
        return rows.error();
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Velmora//Agenda//ES"));
    QHash<qint64, QString> uids;
    for (const Appointment& a : *rows)
        uids.insert(a.id, a.syncId.isEmpty() ? QStringLiteral("velmora-%1").arg(a.id) : a.syncId);
    for (const Appointment& a : *rows) {
        QString uid = uids.value(a.id);
        // An exception whose parent is not among the rows keeps its own UID.
        if (a.type == EventType::Exception && uids.contains(a.parentId))
            uid = uids.value(a.parentId);
        icalcomponent_add_component(calendar.get(), eventComponent(a, uid));
    }
    // The _r variant hands the caller a buffer, which is freed once copied into the QByteArray.
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray out(text);
    icalmemory_free_buffer(text);
    return out;
}

Status exportICalendarFile(CalendarStore& store, const QString& file)
{
    auto bytes = exportICalendar(store);
    if (!bytes)
        return bytes.error();
    return writeFileAtomically(file, *bytes);
}

Result<ImportSummary> importICalendar(CalendarStore& store, const QByteArray& ics, const QDateTime& now)
{
    icalerror_clear_errno();
    Component root(icalparser_parse_string(ics.constData()));
    if (!root)
        return Error(VTEXT("El archivo no es un calendario iCalendar válido."));
    QList<icalcomponent*> events;
    // A file may hold a bare VEVENT as its root rather than a VCALENDAR.
    if (icalcomponent_isa(root.get()) == ICAL_VEVENT_COMPONENT) {
        events << root.get();
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT))
            events << c;
    }
    // A VCALENDAR without events is accepted and adds nothing; any other root without events is
    // rejected.
    if (events.isEmpty() && icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return Error(VTEXT("El archivo no es un calendario iCalendar válido."));

    auto existing = store.loadAll();
    if (!existing)
        return existing.error();
    // Holds only the syncIds present before this import; UIDs inserted now are not added to it.
    QSet<QString> known;
    for (const Appointment& a : *existing)
        if (!a.syncId.isEmpty())
            known.insert(a.syncId);

    ImportSummary summary;
    Transaction t = store.database().transaction();
    QHash<QString, qint64> patterns;  // UID -> pattern row of this import
    // Series and single events first, then the changed occurrences that refer to them.
    for (int pass = 0; pass < 2; ++pass) {
        for (icalcomponent* e : events) {
            icalproperty* rid = icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY);
            // Pass 0 takes the components without RECURRENCE-ID, pass 1 those with one.
            if ((rid != nullptr) != (pass == 1))
                continue;
            Appointment a = appointmentOf(e);
            // A component whose start cannot be read is dropped without being counted.
            if (!a.start.isValid())
                continue;
            if (pass == 0 && known.contains(a.syncId)) {
                ++summary.skipped;
                continue;
            }
            RecurrenceInfo info = recurrenceOf(e);
            // A rule that fails checkRRule is discarded, and the event is then imported as a
            // normal one.
            if (pass == 0 && !info.rrule.isEmpty()) {
                if (!checkRRule(info.rrule))
                    info.rrule.clear();
                else
                    a.type = EventType::Pattern;
            }
            // In pass 1, a UID naming a pattern inserted in pass 0 makes the row an exception
            // carrying only its RECURRENCE-ID; one naming an existing row is skipped uncounted;
            // any other is inserted as a normal event.
            if (pass == 1) {
                auto parent = patterns.constFind(a.syncId);
                if (parent == patterns.constEnd()) {
                    if (known.contains(a.syncId))
                        continue;  // belongs to a series skipped above
                } else {
                    a.type = EventType::Exception;
                    a.parentId = *parent;
                    info = RecurrenceInfo();
                    info.recurrenceId = propertyTime(rid, e);
                }
            }
            if (a.type == EventType::Normal)
                info = RecurrenceInfo();
            a.recurrenceInfo = info.toText();
            a.lastModificationTime = now;
            scheduleReminder(a, nullptr, now);
            // What is over already reminds of nothing.
            if (a.type != EventType::Pattern && a.finish < now)
                a.reminderDate = {};
            // insert fills a.id, which is what pass 1 needs from the patterns map.
            if (Status s = store.insert(a); !s)
                return s.error();
            ++summary.added;
            if (a.type == EventType::Pattern)
                patterns.insert(a.syncId, a.id);
        }
    }
    if (Status s = t.commit(); !s)
        return s.error();
    // Listeners are told only after the commit has succeeded.
    CalendarChanges::instance().notify();
    return summary;
}

Result<ImportSummary> importICalendarFile(CalendarStore& store, const QString& file, const QDateTime& now)
{
    QFile f(file);
    // The error carries the path in native separators and the reason from QFile.
    if (!f.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se puede abrir el archivo %1."), {QDir::toNativeSeparators(file)}, f.errorString());
    return importICalendar(store, f.readAll(), now);
}

} // namespace velmora::agenda
