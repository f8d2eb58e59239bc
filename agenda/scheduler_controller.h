#pragma once
// What the agenda window decides, without widgets: the period shown and the commands
// that move it, the events of that period (series expanded, the search applied), the
// list below the calendar, the view checks and the period label, and the writes of
// the calendar (moving, resizing, deleting). Every write is announced through
// CalendarChanges, so that every open agenda reads its period again.

#include "agenda/appointment.h"
#include "agenda/calendar_period.h"
#include "agenda/calendar_store.h"
#include "data/result.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velmora::agenda {

class SchedulerController : public QObject {
    Q_OBJECT
public:
    // Search delay after the last key in the search box.
    static constexpr int kSearchDelayMs = 500;

    explicit SchedulerController(CalendarStore& store, QObject* parent = nullptr);

    CalendarStore& store() { return m_store; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }
    void setUserId(const QString& id) { m_userId = id; }

    // ---- period
    const CalendarPeriod& period() const { return m_period; }
    void setPeriod(const CalendarPeriod& period);
    void runViewCommand(ViewCommand command);
    void selectDates(const QDate& first, const QDate& last);
    void navigate(int direction);
    void showDate(const QDate& date);
    ViewChecks checks() const { return viewChecks(m_period); }
    QString label(const QLocale& locale, const QString& separator) const { return periodLabel(m_period, locale, separator); }

    // ---- events
    // Reads the period again (after a write of any agenda, or a change of period).
    Status reload();
    // The period's events that pass the search, by start.
    const QList<Appointment>& events() const { return m_events; }
    // The events of one day, by start (all-day entries first).
    QList<Appointment> eventsOn(const QDate& day) const;

    // ---- search
    // A change of the search box: the search runs kSearchDelayMs after the last one.
    void searchEdited(const QString& text);
    // The search at once (the timer's end, the box's clear button).
    void applySearch(const QString& text);
    const QString& searchText() const { return m_search; }
    bool searchPending() const { return m_searchTimer.isActive(); }

    // ---- writes
    Status moveEvent(const Appointment& shown, const QDateTime& start, const QDateTime& finish);
    Status deleteEvent(const Appointment& shown, bool wholeSeries);

Q_SIGNALS:
    void periodChanged();
    void eventsChanged();
    void failed(const velmora::Error& error);

private:
    void reloadReporting();

    CalendarStore& m_store;
    std::function<QDateTime()> m_clock;
    QString m_userId;
    CalendarPeriod m_period;
    QList<Appointment> m_all;      // the period's events before the search
    QList<Appointment> m_events;
    QString m_search;
    QTimer m_searchTimer;
    QString m_pendingSearch;
};

} // namespace velmora::agenda
