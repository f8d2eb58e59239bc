/*
 * Holds the agenda window's shown period and the events loaded for it. Every period change goes
 * through setPeriod, which emits periodChanged and reloads. reload reads the range's rows, expands
 * them into m_all and keeps the search matches in m_events. The search box stores a pending text
 * and restarts a single-shot timer. When the timer ends, the search is applied to m_all without
 * reading the store again. Any CalendarChanges notification reloads the period.
 */
#include "agenda/scheduler_controller.h"

#include "agenda/appointment_saving.h"
#include "agenda/calendar_changes.h"
#include "agenda/event_search.h"
#include "agenda/occurrences.h"

#include <algorithm>

namespace velmora::agenda {

SchedulerController::SchedulerController(CalendarStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_clock([] { return QDateTime::currentDateTime(); })
{
    const QDate today = m_clock().date();
    // The window opens on the month view around today.
    m_period = periodForCommand(ViewCommand::Month, today);
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(kSearchDelayMs);
    connect(&m_searchTimer, &QTimer::timeout, this, [this] { applySearch(m_pendingSearch); });
    connect(&CalendarChanges::instance(), &CalendarChanges::changed, this, &SchedulerController::reloadReporting);
}

void SchedulerController::setPeriod(const CalendarPeriod& period)
{
    // An unchanged period emits nothing and does not read the store.
    if (period == m_period)
        return;
    m_period = period;
    Q_EMIT periodChanged();
    reloadReporting();
}

void SchedulerController::runViewCommand(ViewCommand command)
{
    // The view starts at the selected start date; today when it is among the dates shown.
    const QDate today = m_clock().date();
    // Example: while March is shown and today is in March, the new view is built around today;
    // while May is shown, it is built around May's first shown date.
    setPeriod(periodForCommand(command, m_period.contains(today) ? today : m_period.first));
}

void SchedulerController::selectDates(const QDate& first, const QDate& last)
{
    // The dates are put in order, so a selection dragged backwards gives the same period.
    setPeriod(periodForSelection(std::min(first, last), std::max(first, last), m_period.view));
}

void SchedulerController::navigate(int direction) { setPeriod(agenda::navigate(m_period, direction)); }

void SchedulerController::showDate(const QDate& date) { setPeriod(periodShowing(m_period, date)); }

Status SchedulerController::reload()
{
    // The month view shows whole weeks around its month.
    QDate from = m_period.first;
    QDate to = m_period.last;
    // The range is six whole weeks, 42 days, from the start of the week holding the month's 1st.
    // The period's own last date is not used here.
    if (m_period.view == SchedulerView::Month) {
        from = weekStartOf(QDate(from.year(), from.month(), 1));
        to = from.addDays(6 * 7 - 1);
    }
    const QDateTime start(from, QTime(0, 0));
    // End is exclusive: midnight after the last day.
    const QDateTime end(to.addDays(1), QTime(0, 0));
    auto rows = m_store.loadRange(start, end);
    if (!rows)
        return rows.error();
    m_all = eventsInRange(*rows, start, end);
    m_events.clear();
    for (const Appointment& a : std::as_const(m_all))
        if (matchesSearch(a, m_search))
            m_events << a;
    Q_EMIT eventsChanged();
    return Status::success();
}

void SchedulerController::reloadReporting()
{
    if (Status s = reload(); !s)
        Q_EMIT failed(s.error());
}

QList<Appointment> SchedulerController::eventsOn(const QDate& day) const
{
    const QDateTime from(day, QTime(0, 0));
    const QDateTime to(day.addDays(1), QTime(0, 0));
    QList<Appointment> out;
    for (const Appointment& a : m_events)
        if (a.allDay() ? (a.start.date() <= day && (a.finish.date() > day || a.start.date() == day))
                     : overlaps(a, from, to))
            out << a;
    // A stable sort keeps the loaded order among entries of equal start.
    std::stable_sort(out.begin(), out.end(), [](const Appointment& x, const Appointment& y) {
        if (x.allDay() != y.allDay())
            return x.allDay();
        return x.start < y.start;
    });
    return out;
}

void SchedulerController::searchEdited(const QString& text)
{
    m_pendingSearch = text;
    m_searchTimer.start();
}

void SchedulerController::applySearch(const QString& text)
{
    // Stopping the timer keeps a delayed search from later replacing the text applied now.
    m_searchTimer.stop();
    m_search = text;
    m_events.clear();
    for (const Appointment& a : std::as_const(m_all))
        if (matchesSearch(a, m_search))
            m_events << a;
    Q_EMIT eventsChanged();
}

Status SchedulerController::moveEvent(const Appointment& shown, const QDateTime& start, const QDateTime& finish)
{
    // The write is stamped with the set user id and the controller's clock.
    return agenda::moveEvent(m_store, shown, start, finish, m_userId, m_clock());
}

Status SchedulerController::deleteEvent(const Appointment& shown, bool wholeSeries)
{
    return agenda::deleteEvent(m_store, shown, wholeSeries);
}

} // namespace velmora::agenda
