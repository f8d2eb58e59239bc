#pragma once
// Recurring appointments. A series is stored as its pattern row, whose RecurrenciaInfo
// holds an iCalendar RRULE and the EXDATE list of removed occurrences; a changed
// occurrence is a row of its own (an exception) whose RecurrenciaInfo names the
// occurrence it replaces (RECURRENCE-ID). Times are floating local times: a series at
// 10:00 stays at 10:00 on both sides of a daylight-saving change.
//
// RecurrenceRule is what the recurrence editor offers (daily, weekly, monthly by day
// or by weekday, yearly, ending never, after a count or on a date). Any RRULE that
// another calendar program wrote is kept and expanded as written, even when the
// editor cannot show it (ruleFromRRule then says so).

#include "data/result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace velmora::agenda {

enum class Frequency { Daily, Weekly, Monthly, Yearly };

// The day a "by weekday" monthly or yearly rule counts: any day, a weekday (Monday to
// Friday), a weekend day, or one named weekday.
enum class DayKind { Day, Weekday, WeekendDay, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

enum class RecurrenceEnd { Never, Count, Until };

// Weekdays as bits, Sunday first (the order the descriptions list them in).
namespace weekday {
inline constexpr int Sunday = 1 << 0;
inline constexpr int Monday = 1 << 1;
inline constexpr int Tuesday = 1 << 2;
inline constexpr int Wednesday = 1 << 3;
inline constexpr int Thursday = 1 << 4;
inline constexpr int Friday = 1 << 5;
inline constexpr int Saturday = 1 << 6;
inline constexpr int WorkDays = Monday | Tuesday | Wednesday | Thursday | Friday;
inline constexpr int WeekendDays = Saturday | Sunday;
// The bit of a Qt day of the week (1 Monday .. 7 Sunday).
inline constexpr int of(int qtDayOfWeek) { return 1 << (qtDayOfWeek % 7); }
}

struct RecurrenceRule {
    Frequency frequency = Frequency::Weekly;
    int interval = 1;           // every n days, weeks or months (yearly: always 1)
    bool everyWeekday = false;  // daily: Monday to Friday
    int weekdays = 0;           // weekly: the days, weekday:: bits
    bool byWeekday = false;     // monthly/yearly: "the second Tuesday" rather than "day 14"
    int dayNumber = 1;          // 1..31
    int ordinal = 1;            // 1..4, 5 for the last
    DayKind dayKind = DayKind::Day;
    int month = 1;              // yearly: 1..12
    RecurrenceEnd end = RecurrenceEnd::Never;
    int count = 10;
    QDate until;

    bool operator==(const RecurrenceRule&) const = default;

    // The rule the editor proposes for an appointment starting at `start`: weekly on
    // its weekday, without end.
    static RecurrenceRule defaultFor(const QDate& start);
};

// RRULE value (without "RRULE:") of a rule.
QString toRRule(const RecurrenceRule& rule);
// The rule of an RRULE value, or nullopt when the editor cannot show it (a rule with
// several month days, hourly rules...). Such rules are still expanded as written.
// What the RRULE leaves to the series' start (the weekday of a weekly rule, the day
// and month of a monthly or yearly one) is taken from `start`.
std::optional<RecurrenceRule> ruleFromRRule(const QString& rrule, const QDate& start);

// The content of RecurrenciaInfo.
struct RecurrenceInfo {
    QString rrule;              // pattern: the RRULE value
    QList<QDateTime> exdates;   // pattern: starts of removed occurrences
    QDateTime recurrenceId;     // exception: the start of the occurrence it replaces

    bool isEmpty() const { return rrule.isEmpty() && exdates.isEmpty() && !recurrenceId.isValid(); }
    QString toText() const;
    // Unknown lines are skipped; a malformed RRULE stays as text and expands to nothing.
    static RecurrenceInfo fromText(const QString& text);
};

// Floating iCalendar date-time text ("20250311T100000") and back.
QString icalDateTime(const QDateTime& t);
QDateTime fromIcalDateTime(const QString& text);

// Whether libical reads `rrule` as a rule (an Error naming it when not).
Status checkRRule(const QString& rrule);

// The starts of the occurrences of a series starting at `dtstart` that overlap
// [from, to) for events lasting `durationSecs`, excluded dates removed, at most
// `limit`. Rules with an end (COUNT) are walked from their first occurrence; others
// start near `from`, so a series begun years ago costs only the range shown.
QList<QDateTime> expandOccurrences(const RecurrenceInfo& info, const QDateTime& dtstart, qint64 durationSecs,
                                   const QDateTime& from, const QDateTime& to, int limit = 5000);
// The first `count` occurrences from `dtstart` (excluded dates removed).
QList<QDateTime> firstOccurrences(const RecurrenceInfo& info, const QDateTime& dtstart, int count);
// The start of the last occurrence of a rule that ends (COUNT or UNTIL); nullopt for
// a rule without end. Bounded: a rule with more than `limit` occurrences gives nullopt.
std::optional<QDateTime> lastOccurrence(const QString& rrule, const QDateTime& dtstart, int limit = 100000);
// The first occurrence at or after `from` (excluded dates removed).
std::optional<QDateTime> nextOccurrence(const RecurrenceInfo& info, const QDateTime& dtstart, const QDateTime& from);

} // namespace velmora::agenda
