#pragma once
// The reminders of the start-up agenda. Each check reads the rows whose AvisoFecha has
// come and compares them with the wall clock, so a computer that slept or a clock that
// was changed gives the right reminders at the next check: nothing is counted in
// ticks. The next check is set for the next AvisoFecha, and never more than a minute
// away (other users and other windows write too). Each occurrence reminds once:
// `fired` carries only reminders not announced before, `due()` all that are pending.

#include "agenda/calendar_store.h"
#include "agenda/reminder_rules.h"
#include "data/result.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

namespace velmora::agenda {

class ReminderEngine : public QObject {
    Q_OBJECT
public:
    explicit ReminderEngine(CalendarStore& store, QObject* parent = nullptr);

    // The clock; the system's by default (tests set their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock(); }

    // Checks at once and from then on by itself; stop() ends it.
    void start();
    void stop();
    bool running() const { return m_running; }

    // Reads what is due now.
    Status check();
    const QList<DueReminder>& due() const { return m_due; }
    // When the next check is planned (milliseconds from now), for tests.
    int nextCheckIn() const { return m_timer.isActive() ? m_timer.remainingTime() : -1; }

    Status dismiss(const DueReminder& reminder);
    Status snooze(const DueReminder& reminder, int minutes);

Q_SIGNALS:
    // Reminders that fell due since the last check.
    void fired(const QList<velmora::agenda::DueReminder>& reminders);
    // The pending list changed (fired, dismissed, snoozed, edited elsewhere).
    void dueChanged();
    void failed(const velmora::Error& error);

private:
    void scheduleNext();
    Result<QList<QDateTime>> replacedOf(qint64 patternId);
    template <class F>
    Status changeRow(const DueReminder& reminder, F change);

    CalendarStore& m_store;
    std::function<QDateTime()> m_clock;
    QTimer m_timer;
    bool m_running = false;
    bool m_checkQueued = false;
    QList<DueReminder> m_due;
    QSet<QString> m_announced;
};

} // namespace velmora::agenda
