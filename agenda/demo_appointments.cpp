/*
 * Fills the agenda with sample rows placed around `today`: for each of up to four customers a
 * visit this week and a follow-up call, for each of up to two suppliers a meeting, then a weekly
 * Monday pattern, a monthly pattern and a two-day all-day entry. Customers and suppliers are the
 * first rows of CLIENTES and PROVEEDORES by key, linked through `campo` as a prefix plus their
 * key. Every row goes through saveAppointment inside one transaction, and the first failing save
 * returns its status without reaching the commit.
 */
#include "agenda/demo_appointments.h"

#include "agenda/appointment_saving.h"
#include "agenda/calendar_store.h"
#include "agenda/recurrence.h"
#include "data/database.h"

#include <QSqlQuery>

namespace velmora::agenda {

namespace {

struct Party {
    QString link;
    QString name;
};

// Up to `count` rows in key order, each paired as prefix plus key and name; prefix "C" and key 7
// give link "C7". A failed select yields an empty list, so that table then contributes no
// appointments.
QList<Party> parties(Database& db, const QString& table, const QString& prefix, int count)
{
    QList<Party> out;
    auto q = db.select(QStringLiteral("SELECT ID_") + table + QStringLiteral(", Nombre FROM ") + table
                       + QStringLiteral(" ORDER BY ID_") + table);
    if (!q)
        return out;
    while (q->next() && out.size() < count)
        out << Party{prefix + q->value(0).toString(), q->value(1).toString()};
    return out;
}

} // namespace

Status insertDemoAppointments(CalendarStore& store, const QDate& today)
{
    Database& db = store.database();
    const QList<Party> customers = parties(db, QStringLiteral("CLIENTES"), QStringLiteral("C"), 4);
    const QList<Party> suppliers = parties(db, QStringLiteral("PROVEEDORES"), QStringLiteral("P"), 2);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) goes back two days.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // Passed to saveAppointment as the time every demo row is written at.
    const QDateTime stamp(today, QTime(9, 0));

    auto make = [](const QDate& day, QTime from, int minutes, const QString& subject) {
        Appointment a;
        a.start = QDateTime(day, from);
        a.finish = a.start.addSecs(60LL * minutes);
        a.subject = subject;
        return a;
    };
    QList<Appointment> list;
    const int colours[] = {0xE7A1A2, 0x9FDCC9, 0xF9BA89, 0xA9C3E3, 0xF7DD8F};
    int n = 0;
    for (const Party& p : customers) {
        // Customer n gets day 2n+1 of the week at 10+n o'clock: Tuesday at 10, Thursday at 11,
        // Saturday at 12, then the next Monday at 13.
        Appointment a = make(monday.addDays(n * 2 + 1), QTime(10 + n, 0), 60, QStringLiteral("Visita comercial"));
        a.location = p.name;
        a.campo = p.link;
        a.message = QStringLiteral("Presentar la nueva tarifa y revisar los pedidos pendientes.");
        a.color = colours[n % 5];
        list << a;
        // Calls fall on day 7+3n, which starts with next week's Monday, all at 16:30 with a
        // reminder 15 minutes before.
        Appointment call = make(monday.addDays(7 + n * 3), QTime(16, 30), 30, QStringLiteral("Llamada de seguimiento"));
        call.location = p.name;
        call.campo = p.link;
        call.color = colours[(n + 2) % 5];
        call.setReminder(true);
        call.reminderMinutes = 15;
        list << call;
        ++n;
    }
    for (const Party& p : suppliers) {
        // This reads (7 * list.size()) % 3: after four customers the list holds 8 rows, 56 % 3 =
        // 2, so the first supplier lands on day 5 (Saturday); with 9 rows the remainder is 0 and
        // the second lands on day 3 (Thursday).
        Appointment a = make(monday.addDays(3 + 7 * list.size() % 3), QTime(12, 0), 90, QStringLiteral("Reunión con el proveedor"));
        a.location = p.name;
        a.campo = p.link;
        a.color = colours[3];
        list << a;
    }
    // A weekly meeting every Monday, a month-end close and an all-day entry.
    Appointment weekly = make(monday.addDays(-28), QTime(9, 0), 45, QStringLiteral("Reunión semanal del equipo"));
    weekly.type = EventType::Pattern;
    RecurrenceRule rule;
    rule.frequency = Frequency::Weekly;
    rule.weekdays = weekday::Monday;
    // This RecurrenceInfo is reused for the monthly pattern below, where only its rrule is
    // replaced.
    RecurrenceInfo info;
    info.rrule = toRRule(rule);
    weekly.recurrenceInfo = info.toText();
    weekly.color = colours[4];
    weekly.setReminder(true);
    weekly.reminderMinutes = 10;
    list << weekly;

    // The first day of the month two months back, at 17:00, as the start of the monthly series.
    Appointment close = make(QDate(today.year(), today.month(), 1).addMonths(-2), QTime(17, 0), 60,
                             QStringLiteral("Cierre contable del mes"));
    close.type = EventType::Pattern;
    RecurrenceRule monthly;
    monthly.frequency = Frequency::Monthly;
    monthly.byWeekday = true;
    monthly.ordinal = 5;
    monthly.dayKind = DayKind::Weekday;
    info.rrule = toRRule(monthly);
    close.recurrenceInfo = info.toText();
    close.color = colours[2];
    list << close;

    // Starts at midnight of next week's Thursday and lasts 2 × 24 × 60 minutes, so it ends at
    // midnight two days later.
    Appointment fair = make(monday.addDays(10), QTime(0, 0), 24 * 60 * 2, QStringLiteral("Feria del sector"));
    fair.setAllDay(true);
    fair.location = QStringLiteral("IFEMA, Madrid");
    fair.state = int(ShowAs::OutOfOffice);
    list << fair;

    Transaction t = db.transaction();
    for (Appointment& a : list)
        if (Status s = saveAppointment(store, a, {}, stamp); !s)
            return s;
    return t.commit();
}

} // namespace velmora::agenda
