#pragma once
// What the agenda shows: a view (the day view, which also shows a work week or any few
// days side by side, the week view, the month view) and the range of selected dates.
// The view commands, the date navigator's selections and the navigation buttons move
// between periods; the checks of the four view commands and the period label above
// the calendar are read from the period.

#include <QDate>
#include <QLocale>
#include <QString>

namespace velmora::agenda {

enum class SchedulerView { Day, Week, Month };

// The view commands by their tag.
enum class ViewCommand { Day = 0, WorkWeek = 1, Week = 2, Month = 3 };

// Monday to Friday, as weekday bits (recurrence.h).
inline constexpr int kDefaultWorkingDays = 0x3e;

struct CalendarPeriod {
    SchedulerView view = SchedulerView::Month;
    QDate first;
    QDate last;

    int dayCount() const { return int(first.daysTo(last)) + 1; }
    bool contains(const QDate& d) const { return d >= first && d <= last; }
    bool operator==(const CalendarPeriod&) const = default;
};

// The week that holds `date`, starting on `weekStart` (1 Monday .. 7 Sunday).
QDate weekStartOf(const QDate& date, int weekStart = Qt::Monday);

// A view command from the selected start date.
CalendarPeriod periodForCommand(ViewCommand command, const QDate& start, int workingDays = kDefaultWorkingDays,
                                int weekStart = Qt::Monday);
// Dates picked in the date navigator (or dragged over in the month view): a whole week
// stays in the week view; up to two weeks show day by day; more in the month view.
CalendarPeriod periodForSelection(const QDate& first, const QDate& last, SchedulerView current,
                                  int weekStart = Qt::Monday);
// The navigation buttons: both ends moved by the view's step (the days shown, a week
// for a work week, a month for the month view). `direction` is +1 or -1.
CalendarPeriod navigate(const CalendarPeriod& period, int direction, int workingDays = kDefaultWorkingDays);
// The same period moved so that it shows `date` ("Hoy" and the event list's jumps).
CalendarPeriod periodShowing(const CalendarPeriod& period, const QDate& date, int workingDays = kDefaultWorkingDays,
                             int weekStart = Qt::Monday);

// The work week is active when fewer than seven days are selected and every working
// day is among their weekdays.
bool workWeekActive(const CalendarPeriod& period, int workingDays = kDefaultWorkingDays);

struct ViewChecks {
    bool day = false;
    bool workWeek = false;
    bool week = false;
    bool month = false;
    bool operator==(const ViewChecks&) const = default;
};
ViewChecks viewChecks(const CalendarPeriod& period, int workingDays = kDefaultWorkingDays);

// The label above the calendar ("marzo de 2016", "07 - 13 de marzo de 2016"). Month
// names are the locale's; `separator` stands between day, month and year (" de " in
// Spanish and Catalan, a blank in other languages).
QString periodLabel(const CalendarPeriod& period, const QLocale& locale, const QString& separator);
// The separator of an interface language.
QString periodSeparatorFor(const QString& interfaceLanguage);

} // namespace velmora::agenda
