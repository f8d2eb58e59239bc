/*
 * Translates between the editor's RecurrenceRule and RRULE text, keeps RecurrenceInfo as RRULE,
 * EXDATE and RECURRENCE-ID lines, and expands rules through libical. Iterator owns a parsed rule
 * and a libical iterator; when parsing fails it holds no iterator, so each expansion function
 * returns nothing for that rule. Times go to libical as floating values without a zone (toIcal)
 * and come back through localWallClock (fromIcal). ruleFromRRule accepts only what the editor can
 * show and returns nullopt for everything else.
 */
#include "agenda/recurrence.h"

#include "data/local_time.h"
#include "data/localization/shown_text.h"

#include <libical/ical.h>

#include <QMap>
#include <QStringList>

#include <algorithm>

namespace velmora::agenda {

namespace {

// Sunday first, as the weekday bits.
const char* const kIcalDays[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Matching is case-sensitive; ruleFromRRule uppercases values before they reach here. -1 makes
// splitByDay fail.
int dayIndex(const QString& ical)
{
    for (int i = 0; i < 7; ++i)
        if (ical == QLatin1String(kIcalDays[i]))
            return i;
    return -1;
}

// Bits Monday and Friday (0x22) give "MO,FR"; Saturday and Sunday (0x41) give "SA,SU", with Sunday
// last.
QString dayList(int bits)
{
    // Monday first, as calendar programs write them.
    QStringList days;
    for (int i : {1, 2, 3, 4, 5, 6, 0})
        if (bits & (1 << i))
            days << QLatin1String(kIcalDays[i]);
    return days.join(QLatin1Char(','));
}

// Day is all seven bits; a named day gives one bit, e.g. Tuesday is 5 - 3 = 2, so 1 << 2 =
// weekday::Tuesday.
int dayKindBits(DayKind kind)
{
    switch (kind) {
    case DayKind::Day:
        return 0x7f;
    case DayKind::Weekday:
        return weekday::WorkDays;
    case DayKind::WeekendDay:
        return weekday::WeekendDays;
    default:
        return 1 << (int(kind) - int(DayKind::Sunday));
    }
}

// The editor's 5 ("last") is RRULE's -1; 1..4 pass through. ordinalFrom is the inverse, and values
// such as 5 or -2 have no editor form.
int ordinalValue(int ordinal) { return ordinal >= 5 ? -1 : ordinal; }

std::optional<int> ordinalFrom(int value)
{
    if (value == -1)
        return 5;
    if (value >= 1 && value <= 4)
        return value;
    return std::nullopt;
}

// "2TU" / "-1FR" / "MO": the ordinal (0 when absent) and the day.
bool splitByDay(const QString& item, int& ordinal, int& day)
{
    // Leading signs and digits are the ordinal: "-1FR" stops at i = 2, giving ordinal -1 and day
    // index 5. "MO" leaves i = 0 and ordinal 0.
    int i = 0;
    while (i < item.size() && (item[i].isDigit() || item[i] == u'-' || item[i] == u'+'))
        ++i;
    ordinal = 0;
    if (i > 0) {
        bool ok = false;
        ordinal = item.left(i).toInt(&ok);
        if (!ok)
            return false;
    }
    day = dayIndex(item.mid(i));
    return day >= 0;
}

// The part of the rule that picks a day of the month: "BYMONTHDAY=14" or the weekday forms.
QString monthDayPart(const RecurrenceRule& r)
{
    // The day number is clamped, so an out-of-range field still writes a BYMONTHDAY between 1 and
    // 31.
    if (!r.byWeekday)
        return QStringLiteral(";BYMONTHDAY=%1").arg(std::clamp(r.dayNumber, 1, 31));
    const int ord = ordinalValue(r.ordinal);
    // A named weekday carries the ordinal itself: ordinal 2 with Tuesday gives ";BYDAY=2TU", and
    // ordinal 5 with Friday gives ";BYDAY=-1FR".
    if (r.dayKind >= DayKind::Sunday)
        return QStringLiteral(";BYDAY=%1%2").arg(ord).arg(QLatin1String(kIcalDays[int(r.dayKind) - int(DayKind::Sunday)]));
    // A group of days takes the ordinal as BYSETPOS, e.g. the last weekday gives
    // ";BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1".
    return QStringLiteral(";BYDAY=%1;BYSETPOS=%2").arg(dayList(dayKindBits(r.dayKind))).arg(ord);
}

// Only wall-clock fields are copied and the zone is null, so libical computes floating times with
// no daylight-saving shift. Milliseconds are dropped.
icaltimetype toIcal(const QDateTime& t)
{
    icaltimetype it = icaltime_null_time();
    const QDate d = t.date();
    const QTime tm = t.time();
    it.year = d.year();
    it.month = d.month();
    it.day = d.day();
    it.hour = tm.hour();
    it.minute = tm.minute();
    it.second = tm.second();
    it.is_date = 0;
    it.zone = nullptr;
    return it;
}

// A DATE value becomes midnight of that day.
QDateTime fromIcal(const icaltimetype& t)
{
    return localWallClock(QDate(t.year, t.month, t.day), t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second));
}

// A libical iterator over one rule, freed with the object.
class Iterator {
public:
    Iterator(const QString& rrule, const QDateTime& dtstart)
    {
        // icalerrno is global. It is cleared before parsing so an older error is not read as this
        // rule's failure, and after each libical call so no error carries over to the next one.
        icalerror_clear_errno();
        m_rule = icalrecurrencetype_from_string(rrule.toUtf8().constData());
        // A rule without FREQ or with a parse error leaves m_it null: valid() is then false and
        // next() returns nullopt.
        if (m_rule.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR) {
            icalerror_clear_errno();
            return;
        }
        m_it = icalrecur_iterator_new(m_rule, toIcal(dtstart));
        icalerror_clear_errno();
    }
    ~Iterator()
    {
        if (m_it)
            icalrecur_iterator_free(m_it);
    }
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;

    bool valid() const { return m_it != nullptr; }
    bool hasCount() const { return m_rule.count > 0; }
    // Skips to `start` (rules without COUNT only).
    void startAt(const QDateTime& start)
    {
        // Callers still compare every occurrence with their own range, so startAt only saves
        // walking and never decides what is shown.
        if (m_it && !hasCount())
            icalrecur_iterator_set_start(m_it, toIcal(start));
        icalerror_clear_errno();
    }
    std::optional<QDateTime> next()
    {
        if (!m_it)
            return std::nullopt;
        const icaltimetype t = icalrecur_iterator_next(m_it);
        icalerror_clear_errno();
        // libical marks the end of a series with a null time.
        if (icaltime_is_null_time(t))
            return std::nullopt;
        return fromIcal(t);
    }

private:
    icalrecurrencetype m_rule{};
    icalrecur_iterator* m_it = nullptr;
};

// The match is exact, date and time together; an EXDATE that differs by even a second does not
// remove the occurrence.
bool excluded(const QList<QDateTime>& exdates, const QDateTime& t)
{
    return std::find(exdates.begin(), exdates.end(), t) != exdates.end();
}

} // namespace

// The monthly and yearly fields are also filled from the start. For a Tuesday the 11th in March:
// dayNumber 11, ordinal (11 - 1) / 7 + 1 = 2, dayKind Sunday + 2 = Tuesday, month 3. On the 29th
// the ordinal (28 / 7 + 1 = 5) is capped at 4. until is set, but end stays Never.
RecurrenceRule RecurrenceRule::defaultFor(const QDate& start)
{
    RecurrenceRule r;
    r.frequency = Frequency::Weekly;
    r.weekdays = weekday::of(start.dayOfWeek());
    r.dayNumber = start.day();
    r.month = start.month();
    r.ordinal = std::min((start.day() - 1) / 7 + 1, 4);
    r.dayKind = DayKind(int(DayKind::Sunday) + start.dayOfWeek() % 7);
    r.until = start.addMonths(3);
    return r;
}

QString toRRule(const RecurrenceRule& r)
{
    // An interval below 1 is written as 1, and an interval of 1 writes no INTERVAL.
    const int interval = std::max(1, r.interval);
    QString s;
    switch (r.frequency) {
    case Frequency::Daily:
        // Every weekday ignores the interval.
        s = r.everyWeekday ? QStringLiteral("FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR")
                           : QStringLiteral("FREQ=DAILY") + (interval > 1 ? QStringLiteral(";INTERVAL=%1").arg(interval) : QString());
        break;
    case Frequency::Weekly:
        s = QStringLiteral("FREQ=WEEKLY");
        if (interval > 1)
            s += QStringLiteral(";INTERVAL=%1").arg(interval);
        // A weekly rule with no day bits writes no BYDAY, so its day comes from DTSTART.
        if (r.weekdays & 0x7f)
            s += QStringLiteral(";BYDAY=") + dayList(r.weekdays);
        break;
    case Frequency::Monthly:
        s = QStringLiteral("FREQ=MONTHLY");
        if (interval > 1)
            s += QStringLiteral(";INTERVAL=%1").arg(interval);
        s += monthDayPart(r);
        break;
    case Frequency::Yearly:
        // No INTERVAL is written for yearly rules; ruleFromRRule likewise rejects a yearly rule
        // whose interval is not 1.
        s = QStringLiteral("FREQ=YEARLY;BYMONTH=%1").arg(std::clamp(r.month, 1, 12)) + monthDayPart(r);
        break;
    }
    // UNTIL is the last second of the until day as a floating time (the day's text followed by
    // T235959), so an occurrence late on that day is still included.
    if (r.end == RecurrenceEnd::Count)
        s += QStringLiteral(";COUNT=%1").arg(std::max(1, r.count));
    else if (r.end == RecurrenceEnd::Until && r.until.isValid())
        s += QStringLiteral(";UNTIL=") + icalDateTime(QDateTime(r.until, QTime(23, 59, 59)));
    return s;
}

// Keys and values are uppercased. Any key outside the known list (BYHOUR, BYWEEKNO and so on)
// gives nullopt. WKST is accepted and ignored.
std::optional<RecurrenceRule> ruleFromRRule(const QString& rrule, const QDate& start)
{
    QMap<QString, QString> parts;
    for (const QString& pair : rrule.trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        // A part without "=", or with "=" first, makes the whole rule unreadable.
        if (eq <= 0)
            return std::nullopt;
        // With a repeated key, QMap::insert keeps the last value.
        parts.insert(pair.left(eq).trimmed().toUpper(), pair.mid(eq + 1).trimmed().toUpper());
    }
    static const QStringList known{QStringLiteral("FREQ"),     QStringLiteral("INTERVAL"),   QStringLiteral("BYDAY"),
                                   QStringLiteral("BYMONTHDAY"), QStringLiteral("BYMONTH"), QStringLiteral("BYSETPOS"),
                                   QStringLiteral("COUNT"),    QStringLiteral("UNTIL"),      QStringLiteral("WKST")};
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it)
        if (!known.contains(it.key()))
            return std::nullopt;

    RecurrenceRule r;
    bool ok = true;
    r.interval = parts.contains(QStringLiteral("INTERVAL")) ? parts.value(QStringLiteral("INTERVAL")).toInt(&ok) : 1;
    if (!ok || r.interval < 1)
        return std::nullopt;
    // When both COUNT and UNTIL are present, COUNT wins.
    if (parts.contains(QStringLiteral("COUNT"))) {
        r.end = RecurrenceEnd::Count;
        r.count = parts.value(QStringLiteral("COUNT")).toInt(&ok);
        if (!ok || r.count < 1)
            return std::nullopt;
    } else if (parts.contains(QStringLiteral("UNTIL"))) {
        r.end = RecurrenceEnd::Until;
        // Only the date of UNTIL is kept; toRRule writes it back as the end of that day.
        r.until = fromIcalDateTime(parts.value(QStringLiteral("UNTIL"))).date();
        if (!r.until.isValid())
            return std::nullopt;
    }

    // BYDAY items: plain days as bits, or a single item with an ordinal.
    const QStringList byDay = parts.value(QStringLiteral("BYDAY")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    int plainDays = 0;
    int itemOrdinal = 0;
    int itemDay = -1;
    // Several ordinal items, or an ordinal item mixed with plain days, are rejected.
    for (const QString& item : byDay) {
        int ord = 0, day = -1;
        if (!splitByDay(item, ord, day))
            return std::nullopt;
        if (ord != 0) {
            if (byDay.size() != 1)
                return std::nullopt;
            itemOrdinal = ord;
            itemDay = day;
        } else {
            plainDays |= 1 << day;
        }
    }
    const bool hasSetPos = parts.contains(QStringLiteral("BYSETPOS"));
    // When BYSETPOS is absent, the value is empty and ok is false, so only hasSetPos makes that an
    // error.
    const int setPos = parts.value(QStringLiteral("BYSETPOS")).toInt(&ok);
    if (hasSetPos && !ok)
        return std::nullopt;

    // Monthly and yearly: which day of the month.
    auto readMonthDay = [&]() -> bool {
        if (parts.contains(QStringLiteral("BYMONTHDAY"))) {
            if (!byDay.isEmpty() || hasSetPos)
                return false;
            r.dayNumber = parts.value(QStringLiteral("BYMONTHDAY")).toInt(&ok);
            return ok && r.dayNumber >= 1 && r.dayNumber <= 31;
        }
        if (itemDay >= 0) {
            auto ord = ordinalFrom(itemOrdinal);
            if (!ord || hasSetPos)
                return false;
            r.byWeekday = true;
            r.ordinal = *ord;
            r.dayKind = DayKind(int(DayKind::Sunday) + itemDay);
            return true;
        }
        if (plainDays != 0 && hasSetPos) {
            auto ord = ordinalFrom(setPos);
            if (!ord)
                return false;
            r.byWeekday = true;
            r.ordinal = *ord;
            // The day set maps to a DayKind: all seven days, Monday to Friday, the weekend, or a
            // single day. For example "BYDAY=SA;BYSETPOS=-1" gives Saturday (ctz of 0x40 = 6) with
            // ordinal 5.
            if (plainDays == 0x7f)
                r.dayKind = DayKind::Day;
            else if (plainDays == weekday::WorkDays)
                r.dayKind = DayKind::Weekday;
            else if (plainDays == weekday::WeekendDays)
                r.dayKind = DayKind::WeekendDay;
            else if ((plainDays & (plainDays - 1)) == 0)
                r.dayKind = DayKind(int(DayKind::Sunday) + __builtin_ctz(unsigned(plainDays)));
            else
                return false;
            return true;
        }
        // Neither: the month day of the start.
        if (!byDay.isEmpty() || hasSetPos)
            return false;
        // Without a valid start the month day is 1.
        r.dayNumber = start.isValid() ? start.day() : 1;
        return true;
    };

    const QString freq = parts.value(QStringLiteral("FREQ"));
    if (freq == u"DAILY") {
        r.frequency = Frequency::Daily;
        if (hasSetPos || parts.contains(QStringLiteral("BYMONTHDAY")) || parts.contains(QStringLiteral("BYMONTH")))
            return std::nullopt;
        if (!byDay.isEmpty()) {
            // A daily rule takes BYDAY only in the form toRRule writes for every weekday: Monday
            // to Friday exactly, no ordinal, interval 1.
            if (plainDays != weekday::WorkDays || itemDay >= 0 || r.interval != 1)
                return std::nullopt;
            r.everyWeekday = true;
        }
    } else if (freq == u"WEEKLY") {
        r.frequency = Frequency::Weekly;
        if (itemDay >= 0 || hasSetPos || parts.contains(QStringLiteral("BYMONTHDAY")) || parts.contains(QStringLiteral("BYMONTH")))
            return std::nullopt;
        // A weekly rule without BYDAY takes the start's weekday, or no days when there is no
        // start.
        r.weekdays = plainDays ? plainDays : (start.isValid() ? weekday::of(start.dayOfWeek()) : 0);
    } else if (freq == u"MONTHLY") {
        r.frequency = Frequency::Monthly;
        if (parts.contains(QStringLiteral("BYMONTH")) || !readMonthDay())
            return std::nullopt;
    } else if (freq == u"YEARLY") {
        r.frequency = Frequency::Yearly;
        // RecurrenceRule has no yearly interval, so any other interval cannot be shown.
        if (r.interval != 1)
            return std::nullopt;
        if (parts.contains(QStringLiteral("BYMONTH"))) {
            r.month = parts.value(QStringLiteral("BYMONTH")).toInt(&ok);
            if (!ok || r.month < 1 || r.month > 12)
                return std::nullopt;
        } else {
            r.month = start.isValid() ? start.month() : 1;
        }
        if (!readMonthDay())
            return std::nullopt;
    } else {
        // A missing FREQ or another frequency (HOURLY, MINUTELY and so on) gives nullopt.
        return std::nullopt;
    }
    return r;
}

// The text has no zone suffix; milliseconds are dropped.
QString icalDateTime(const QDateTime& t) { return t.toString(QStringLiteral("yyyyMMdd'T'HHmmss")); }

QDateTime fromIcalDateTime(const QString& text)
{
    QString s = text.trimmed();
    // A trailing Z is dropped, so a UTC time is read unchanged as a local wall-clock time.
    if (s.endsWith(QLatin1Char('Z')))
        s.chop(1);
    // An 8-character value is a DATE and becomes midnight, without going through localWallClock.
    if (s.size() == 8)
        return QDateTime(QDate::fromString(s, QStringLiteral("yyyyMMdd")), QTime(0, 0));
    // Otherwise the form is "yyyyMMddTHHmmss": mid(9) skips the T.
    return localWallClock(QDate::fromString(s.left(8), QStringLiteral("yyyyMMdd")),
                          QTime::fromString(s.mid(9), QStringLiteral("HHmmss")));
}

// Writes one line for each field that is set and joins them with newlines; an empty info gives
// empty text. All excluded dates share one comma-separated EXDATE line.
QString RecurrenceInfo::toText() const
{
    QStringList lines;
    if (!rrule.isEmpty())
        lines << QStringLiteral("RRULE:") + rrule;
    if (!exdates.isEmpty()) {
        QStringList dates;
        for (const QDateTime& d : exdates)
            dates << icalDateTime(d);
        lines << QStringLiteral("EXDATE:") + dates.join(QLatin1Char(','));
    }
    if (recurrenceId.isValid())
        lines << QStringLiteral("RECURRENCE-ID:") + icalDateTime(recurrenceId);
    return lines.join(QLatin1Char('\n'));
}

RecurrenceInfo RecurrenceInfo::fromText(const QString& text)
{
    RecurrenceInfo info;
    // Lines without a colon, or with a colon first, are skipped. Repeated EXDATE lines add up, a
    // repeated RRULE keeps the last one, and EXDATE items that do not parse are dropped.
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        // "EXDATE;VALUE=DATE:..." keeps its name before the first ";".
        const QString name = line.left(colon).section(QLatin1Char(';'), 0, 0).toUpper();
        const QString value = line.mid(colon + 1).trimmed();
        if (name == u"RRULE") {
            info.rrule = value;
        } else if (name == u"EXDATE") {
            for (const QString& d : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (QDateTime t = fromIcalDateTime(d); t.isValid())
                    info.exdates << t;
        } else if (name == u"RECURRENCE-ID") {
            info.recurrenceId = fromIcalDateTime(value);
        }
    }
    return info;
}

Status checkRRule(const QString& rrule)
{
    // The start only lets libical parse the rule; occurrences are not checked.
    Iterator it(rrule, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    if (!it.valid())
        return Error(VTEXT("La periodicidad %1 no es válida."), {rrule});
    return {};
}

QList<QDateTime> expandOccurrences(const RecurrenceInfo& info, const QDateTime& dtstart, qint64 durationSecs,
                                   const QDateTime& from, const QDateTime& to, int limit)
{
    QList<QDateTime> out;
    // An empty rule, an invalid start, an empty range, or a series starting at or after `to` gives
    // no occurrences.
    if (info.rrule.isEmpty() || !dtstart.isValid() || !(from < to) || dtstart >= to)
        return out;
    Iterator it(info.rrule, dtstart);
    if (!it.valid())
        return out;
    const qint64 duration = std::max<qint64>(0, durationSecs);
    // An occurrence that began before `from` may still be running at `from`.
    const QDateTime earliest = from.addSecs(-duration);
    // A day's margin: set_start lands on the first occurrence at or after its time.
    if (earliest.addDays(-1) > dtstart)
        it.startAt(earliest.addDays(-1));
    while (auto t = it.next()) {
        if (*t >= to)
            break;
        // A zero-length occurrence counts only from `from` on; a longer one must end after `from`,
        // matching overlaps() in occurrences.cpp.
        const bool overlaps = duration > 0 ? t->addSecs(duration) > from : *t >= from;
        if (overlaps && !excluded(info.exdates, *t)) {
            out << *t;
            // `limit` counts kept occurrences, not those walked.
            if (out.size() >= limit)
                break;
        }
    }
    return out;
}

QList<QDateTime> firstOccurrences(const RecurrenceInfo& info, const QDateTime& dtstart, int count)
{
    QList<QDateTime> out;
    Iterator it(info.rrule, dtstart);
    // The guard ends the walk when excluded dates keep `out` from ever reaching `count`.
    int guard = 0;
    while (out.size() < count && guard++ < 100000) {
        auto t = it.next();
        if (!t)
            break;
        if (!excluded(info.exdates, *t))
            out << *t;
    }
    return out;
}

std::optional<QDateTime> lastOccurrence(const QString& rrule, const QDateTime& dtstart, int limit)
{
    // For a rule the editor can show, its parsed end decides. For any other rule, the presence of
    // COUNT= or UNTIL= in the text decides.
    const auto rule = ruleFromRRule(rrule, dtstart.date());
    const bool ends = rule ? rule->end != RecurrenceEnd::Never
                           : rrule.contains(QStringLiteral("COUNT="), Qt::CaseInsensitive)
                                 || rrule.contains(QStringLiteral("UNTIL="), Qt::CaseInsensitive);
    if (!ends)
        return std::nullopt;
    Iterator it(rrule, dtstart);
    std::optional<QDateTime> last;
    // Walks from the first occurrence. When the series ends, the last start seen is returned;
    // reaching `limit` first gives nullopt.
    for (int i = 0; i < limit; ++i) {
        auto t = it.next();
        if (!t)
            return last;
        last = t;
    }
    return std::nullopt;
}

std::optional<QDateTime> nextOccurrence(const RecurrenceInfo& info, const QDateTime& dtstart, const QDateTime& from)
{
    Iterator it(info.rrule, dtstart);
    if (!it.valid())
        return std::nullopt;
    // Uses the same one-day margin as expandOccurrences.
    if (from.addDays(-1) > dtstart)
        it.startAt(from.addDays(-1));
    for (int guard = 0; guard < 100000; ++guard) {
        auto t = it.next();
        if (!t)
            return std::nullopt;
        // This is a start test, not an overlap test: an occurrence that began before `from` and is
        // still running is not returned.
        if (*t >= from && !excluded(info.exdates, *t))
            return t;
    }
    return std::nullopt;
}

} // namespace velmora::agenda
