/*
 * Turns the store's rows whose reminder time has come into pending reminders and announces the new
 * ones. For each series row, a check collects the dates its exception rows replace and passes them
 * to dueReminderOf, so the series skips those occurrences. The check sorts the pending list by
 * event start and emits fired only for keys not seen before. A single-shot timer is then armed for
 * the next stored reminder time. While running, a CalendarChanges notification also triggers a
 * check. dismiss and snooze rewrite the stored row in a transaction, remove the reminder from the
 * pending list and announce the write.
 */
#include "agenda/reminder_engine.h"

#include "agenda/calendar_changes.h"
#include "agenda/recurrence.h"
#include "data/database.h"
#include "data/localization/shown_text.h"

#include <algorithm>

namespace velmora::agenda {

namespace {
// Upper bound on the timer wait, so rows written by other windows or users are seen within a
// minute even when no reminder is near.
constexpr int kLongestWaitMs = 60 * 1000;
}

ReminderEngine::ReminderEngine(CalendarStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_clock([] { return QDateTime::currentDateTime(); })
{
    m_timer.setSingleShot(true);
    // A precise timer: a coarse one may fire a few seconds late.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (Status s = check(); !s)
            Q_EMIT failed(s.error());
    });
    // Writes of any agenda window: checked once the write is over.
    connect(&CalendarChanges::instance(), &CalendarChanges::changed, this, [this] {
        // m_checkQueued folds several notifications from one event-loop turn into one check; the
        // zero-delay timer runs it after the writer's current work has returned.
        if (!m_running || m_checkQueued)
            return;
        m_checkQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_checkQueued = false;
            if (Status s = check(); !s)
                Q_EMIT failed(s.error());
        });
    });
}

void ReminderEngine::start()
{
    m_running = true;
    if (Status s = check(); !s)
        Q_EMIT failed(s.error());
}

void ReminderEngine::stop()
{
    m_running = false;
    m_timer.stop();
}

// Each exception row records, in its recurrence info, the occurrence of the pattern it replaces;
// these dates become exclusions, so the series does not also remind for them.
Result<QList<QDateTime>> ReminderEngine::replacedOf(qint64 patternId)
{
    auto exceptions = m_store.exceptionsOf(patternId);
    if (!exceptions)
        return exceptions.error();
    QList<QDateTime> out;
    for (const Appointment& e : *exceptions)
        out << RecurrenceInfo::fromText(e.recurrenceInfo).recurrenceId;
    return out;
}

Status ReminderEngine::check()
{
    const QDateTime now = m_clock();
    auto rows = m_store.dueReminderRows(now);
    // The timer is armed again even on a failed read, so checking goes on.
    if (!rows) {
        scheduleNext();
        return rows.error();
    }
    QList<DueReminder> due;
    for (Appointment& row : *rows) {
        QList<QDateTime> replaced;
        if (row.type == EventType::Pattern) {
            auto r = replacedOf(row.id);
            if (!r)
                return r.error();
            replaced = *r;
        }
        // Set by dueReminderOf when a series row's pending reminder finds no occurrence to remind
        // of; the row is then moved on from the occurrence named in reminderResources and written
        // back.
        bool reschedule = false;
        if (auto d = dueReminderOf(row, replaced, now, &reschedule)) {
            due << *d;
        } else if (reschedule) {
            // The occurrence it named is gone: the series reminds for its next one.
            scheduleSeriesReminderFrom(row, replaced, QDateTime::fromString(row.reminderResources, Qt::ISODate));
            if (Status s = m_store.update(row); !s)
                return s;
        }
    }
    std::sort(due.begin(), due.end(), [](const DueReminder& a, const DueReminder& b) {
        return a.event.start < b.event.start;
    });
    QList<DueReminder> fresh;
    for (const DueReminder& d : due)
        if (!m_announced.contains(d.key())) {
            m_announced.insert(d.key());
            fresh << d;
        }
    // Equality compares keys; the size test comes first so std::equal never reads past the end of
    // m_due.
    const bool changed = due.size() != m_due.size() || !std::equal(due.begin(), due.end(), m_due.begin());
    m_due = due;
    scheduleNext();
    if (!fresh.isEmpty())
        Q_EMIT fired(fresh);
    if (changed || !fresh.isEmpty())
        Q_EMIT dueChanged();
    return {};
}

void ReminderEngine::scheduleNext()
{
    if (!m_running)
        return;
    // Example: next reminder 10 s away gives 10050 ms; one already 2 s past gives 1000 ms; one 5
    // minutes away gives 60000 ms. The extra 50 ms lets the timer fire just after the reminder
    // time, so the check finds it due.
    int wait = kLongestWaitMs;
    const QDateTime now = m_clock();
    if (auto next = m_store.nextReminderAfter(now); next && *next) {
        const qint64 ms = now.msecsTo(**next);
        wait = int(std::clamp<qint64>(ms + 50, 1000, kLongestWaitMs));
    }
    m_timer.start(wait);
}

// Applies `change` to the stored row and saves it in one transaction. If the row no longer exists,
// nothing is written, but the reminder still leaves the pending list. Any failure returns before
// the list is touched.
template <class F>
Status ReminderEngine::changeRow(const DueReminder& reminder, F change)
{
    auto row = m_store.find(reminder.rowId);
    if (!row)
        return row.error();
    if (*row) {
        Appointment a = **row;
        Transaction t = m_store.database().transaction();
        if (Status s = change(a); !s)
            return s;
        if (Status s = m_store.update(a); !s)
            return s;
        if (Status s = t.commit(); !s)
            return s;
    }
    m_due.removeAll(reminder);
    Q_EMIT dueChanged();
    // This notification also reaches this engine, which checks again through its queued check.
    CalendarChanges::instance().notify();
    return {};
}

Status ReminderEngine::dismiss(const DueReminder& reminder)
{
    return changeRow(reminder, [&](Appointment& a) -> Status {
        QList<QDateTime> replaced;
        if (a.type == EventType::Pattern) {
            auto r = replacedOf(a.id);
            if (!r)
                return r.error();
            replaced = *r;
        }
        dismissReminder(a, reminder, replaced);
        return {};
    });
}

Status ReminderEngine::snooze(const DueReminder& reminder, int minutes)
{
    // Minutes below 1 count as 1; snoozing for 5 minutes makes the reminder due 300 s from the
    // engine's clock.
    const QDateTime until = m_clock().addSecs(60LL * std::max(1, minutes));
    return changeRow(reminder, [&](Appointment& a) -> Status {
        snoozeReminder(a, reminder, until);
        return {};
    });
}

} // namespace velmora::agenda
