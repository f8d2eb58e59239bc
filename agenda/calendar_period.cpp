/*
 * Computes the agenda's shown period from view commands, date selections and navigation, and
 * derives the view checks and the heading from it. Periods are plain values: each function takes
 * one and returns another. Weeks are located by weekStartOf, and working days are weekday bits
 * tested through weekday::of.
 */
#include "agenda/calendar_period.h"

#include "agenda/recurrence.h"

namespace velmora::agenda {

namespace {

QDate monthEnd(const QDate& d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

bool wholeMonth(const CalendarPeriod& p)
{
    return p.first.day() == 1 && p.last == monthEnd(p.first);
}

// First and last working day of the week that starts at `weekStart`.
CalendarPeriod workWeekOf(const QDate& weekFirst, int workingDays)
{
    CalendarPeriod p{SchedulerView::Day, {}, {}};
    for (int i = 0; i < 7; ++i) {
        const QDate d = weekFirst.addDays(i);
        // Keeps the first and last days whose weekday bit is in workingDays; with Monday to Friday
        // and weeks starting Monday this gives Monday to Friday, and days off between working days
        // stay inside.
        if (workingDays & weekday::of(d.dayOfWeek())) {
            if (!p.first.isValid())
                p.first = d;
            p.last = d;
        }
    }
    // A mask with no working day falls back to the single first day of the week.
    if (!p.first.isValid())
        p.first = p.last = weekFirst;
    return p;
}

} // namespace

QDate weekStartOf(const QDate& date, int weekStart)
{
    // Days to step back: for a Wednesday (3) with weeks starting Monday (1), (3-1+7)%7 = 2 gives
    // Monday; the +7 keeps the value non-negative when the weekday comes before weekStart.
    const int back = (date.dayOfWeek() - weekStart + 7) % 7;
    return date.addDays(-back);
}

CalendarPeriod periodForCommand(ViewCommand command, const QDate& start, int workingDays, int weekStart)
{
    switch (command) {
    case ViewCommand::Day:
        return {SchedulerView::Day, start, start};
    case ViewCommand::WorkWeek:
        return workWeekOf(weekStartOf(start, weekStart), workingDays);
    case ViewCommand::Week: {
        const QDate first = weekStartOf(start, weekStart);
        return {SchedulerView::Week, first, first.addDays(6)};
    }
    case ViewCommand::Month: {
        const QDate first(start.year(), start.month(), 1);
        return {SchedulerView::Month, first, monthEnd(first)};
    }
    }
    return {SchedulerView::Day, start, start};
}

CalendarPeriod periodForSelection(const QDate& a, const QDate& b, SchedulerView current, int weekStart)
{
    const QDate first = std::min(a, b);
    const QDate last = std::max(a, b);
    const int days = int(first.daysTo(last)) + 1;
    // Seven days stay in the week view only when it is current and they begin on the week start;
    // otherwise up to 14 days, for example 1 to 10 March, show as day columns.
    if (days == 7 && current == SchedulerView::Week && first == weekStartOf(first, weekStart))
        return {SchedulerView::Week, first, last};
    if (days <= 14)
        return {SchedulerView::Day, first, last};
    return {SchedulerView::Month, first, last};
}

CalendarPeriod navigate(const CalendarPeriod& p, int direction, int workingDays)
{
    CalendarPeriod n = p;
    const int dir = direction < 0 ? -1 : 1;
    if (p.view == SchedulerView::Month) {
        // A whole month moves to the whole adjacent month, so 1-31 January becomes 1-29 February
        // in 2016; a partial range moves both ends by a month.
        if (wholeMonth(p)) {
            n.first = p.first.addMonths(dir);
            n.last = monthEnd(n.first);
        } else {
            n.first = p.first.addMonths(dir);
            n.last = p.last.addMonths(dir);
        }
        return n;
    }
    // A day range covering a work week steps by seven days so it lands on the same weekdays; other
    // day ranges step by their own length, for example three days by three.
    const int step = p.view == SchedulerView::Week || workWeekActive(p, workingDays) ? 7 : p.dayCount();
    n.first = p.first.addDays(dir * step);
    n.last = p.last.addDays(dir * step);
    return n;
}

CalendarPeriod periodShowing(const CalendarPeriod& p, const QDate& date, int workingDays, int weekStart)
{
    if (p.contains(date))
        return p;
    switch (p.view) {
    case SchedulerView::Month:
        return periodForCommand(ViewCommand::Month, date, workingDays, weekStart);
    case SchedulerView::Week:
        return periodForCommand(ViewCommand::Week, date, workingDays, weekStart);
    case SchedulerView::Day:
        if (workWeekActive(p, workingDays))
            return periodForCommand(ViewCommand::WorkWeek, date, workingDays, weekStart);
        return {SchedulerView::Day, date, date.addDays(p.dayCount() - 1)};
    }
    return p;
}

bool workWeekActive(const CalendarPeriod& p, int workingDays)
{
    // Seven or more days, or an empty mask, is never a work week; otherwise the shown weekdays
    // must include every working day, so Monday to Friday passes and Monday to Thursday does not.
    if (p.dayCount() >= 7 || workingDays == 0)
        return false;
    int shown = 0;
    for (QDate d = p.first; d <= p.last; d = d.addDays(1))
        shown |= weekday::of(d.dayOfWeek());
    return (shown & workingDays) == workingDays;
}

ViewChecks viewChecks(const CalendarPeriod& p, int workingDays)
{
    ViewChecks c;
    switch (p.view) {
    case SchedulerView::Day:
        (workWeekActive(p, workingDays) ? c.workWeek : c.day) = true;
        break;
    case SchedulerView::Week:
        c.week = true;
        break;
    case SchedulerView::Month:
        c.month = true;
        break;
    }
    return c;
}

QString periodSeparatorFor(const QString& interfaceLanguage)
{
    return interfaceLanguage == u"Español" || interfaceLanguage == u"Català" ? QStringLiteral(" de ")
                                                                               : QStringLiteral(" ");
}

QString periodLabel(const CalendarPeriod& p, const QLocale& locale, const QString& S)
{
    auto mmmm = [&](const QDate& d) { return locale.monthName(d.month(), QLocale::LongFormat); };
    auto dd = [](const QDate& d) { return QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')); };
    auto yyyy = [](const QDate& d) { return QString::number(d.year()); };
    const QDate& a = p.first;
    const QDate& b = p.last;
    const QString dash = QStringLiteral(" - ");
    if (p.view == SchedulerView::Month) {
        if (a.year() == b.year() && a.month() == b.month())
            return mmmm(a) + S + yyyy(a);
        if (a.year() == b.year())
            return mmmm(a) + dash + mmmm(b) + S + yyyy(b);
        return mmmm(a) + S + yyyy(a) + dash + mmmm(b) + S + yyyy(b);
    }
    // Other views use two-digit days and write month and year once when both ends share them, for
    // example "28 de febrero - 06 de marzo de 2016".
    if (a == b)
        return dd(a) + S + mmmm(a) + S + yyyy(a);
    if (a.year() == b.year() && a.month() == b.month())
        return dd(a) + dash + dd(b) + S + mmmm(b) + S + yyyy(b);
    if (a.year() == b.year())
        return dd(a) + S + mmmm(a) + dash + dd(b) + S + mmmm(b) + S + yyyy(b);
    return dd(a) + S + mmmm(a) + S + yyyy(a) + dash + dd(b) + S + mmmm(b) + S + yyyy(b);
}

} // namespace velmora::agenda
