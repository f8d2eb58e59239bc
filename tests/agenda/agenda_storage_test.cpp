// The agenda on a company database (SQLite, and PostgreSQL in the postgres build):
// series with a changed and a removed occurrence, the catalogue's columns, the
// per-user rule, reminders driven by the stored dates, the mail of an appointment.

#include "agenda/agenda_user.h"
#include "agenda/appointment_mail.h"
#include "agenda/appointment_saving.h"
#include "agenda/calendar_store.h"
#include "agenda/occurrences.h"
#include "agenda/recurrence.h"
#include "agenda/reminder_engine.h"
#include "data/recordset/query.h"
#include "tests/forms/lists/list_company.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using namespace velmora;
using namespace velmora::agenda;
using namespace Qt::StringLiterals;
using velmora::test::ListCompany;

namespace {

// An ISO text without an offset parses as local time; malformed text gives an invalid QDateTime.
QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// One QCoreApplication per process, created lazily and never freed; argc and argv are static
// because Qt requires them to outlive the application object.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "agenda_storage_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a = new QCoreApplication(argc, argv);
    return *a;
}

// The parameter chooses the backend: true for PostgreSQL and false for SQLite, as backendName
// labels them.
class AgendaStorage : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        app();
        company = std::make_unique<ListCompany>(GetParam());
        // A non-empty skipReason skips the test instead of failing it.
        if (!company->skipReason.isEmpty())
            GTEST_SKIP() << company->skipReason.toStdString();
        ASSERT_TRUE(company->ok);
        store = std::make_unique<CalendarStore>(company->db());
    }
    Appointment appointment(const char* start, const char* finish, const QString& subject)
    {
        Appointment a;
        a.start = at(start);
        a.finish = at(finish);
        a.subject = subject;
        return a;
    }
    // Loads the stored rows for the range and passes them through eventsInRange; a failed load is
    // recorded and gives an empty list.
    QList<Appointment> shown(const char* from, const char* to)
    {
        auto rows = store->loadRange(at(from), at(to));
        EXPECT_OK(rows);
        return rows ? eventsInRange(*rows, at(from), at(to)) : QList<Appointment>();
    }
    std::unique_ptr<ListCompany> company;
    std::unique_ptr<CalendarStore> store;
    // A fixed modification time lets tests compare the stored lastModificationTime exactly.
    const QDateTime now = at("2016-03-01T08:00:00");
};

std::string backendName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "PostgreSQL" : "SQLite"; }

// Each entry reads like "Equipo 08 10:00": the subject, the day of the month and the start time.
QStringList subjectsAndStarts(const QList<Appointment>& events)
{
    QStringList out;
    for (const Appointment& a : events)
        out << a.subject + QLatin1Char(' ') + a.start.toString(QStringLiteral("dd HH:mm"));
    return out;
}

} // namespace

TEST_P(AgendaStorage, SeriesWithAChangedAndARemovedOccurrence)
{
    Appointment single = appointment("2016-03-09T12:00:00", "2016-03-09T13:00:00", u"Comida"_s);
    ASSERT_OK(saveAppointment(*store, single, {}, now));
    // A long entry that began before the period still shows in it.
    Appointment trip = appointment("2016-02-20T09:00:00", "2016-03-02T18:00:00", u"Viaje"_s);
    ASSERT_OK(saveAppointment(*store, trip, {}, now));

    // A weekly Tuesday rule starting on the 1st, which gives the 1st, 8th, 15th, 22nd and 29th in
    // the expected list.
    Appointment weekly = appointment("2016-03-01T10:00:00", "2016-03-01T11:00:00", u"Equipo"_s);
    weekly.type = EventType::Pattern;
    weekly.recurrenceInfo = u"RRULE:FREQ=WEEKLY;BYDAY=TU"_s;
    ASSERT_OK(saveAppointment(*store, weekly, {}, now));
    ASSERT_NE(weekly.id, 0);

    QList<Appointment> march = shown("2016-03-01T00:00:00", "2016-04-01T00:00:00");
    // Entries are ordered by start, so the trip that began in February comes first.
    EXPECT_EQ(subjectsAndStarts(march),
              (QStringList{u"Viaje 20 09:00"_s, u"Equipo 01 10:00"_s, u"Equipo 08 10:00"_s, u"Comida 09 12:00"_s,
                           u"Equipo 15 10:00"_s, u"Equipo 22 10:00"_s, u"Equipo 29 10:00"_s}));

    // The occurrence of the 8th moved to the afternoon of the 10th; the one of the 22nd removed.
    Appointment eighth = march[2];
    ASSERT_EQ(eighth.type, EventType::Occurrence);
    ASSERT_OK(moveEvent(*store, eighth, at("2016-03-10T16:00:00"), at("2016-03-10T17:00:00"), {}, now));
    march = shown("2016-03-01T00:00:00", "2016-04-01T00:00:00");
    // The list is read again after the move, so index 5 is now the 22nd; false removes only that
    // occurrence, unlike the true used further down.
    ASSERT_OK(deleteEvent(*store, march[5], false));
    march = shown("2016-03-01T00:00:00", "2016-04-01T00:00:00");
    EXPECT_EQ(subjectsAndStarts(march),
              (QStringList{u"Viaje 20 09:00"_s, u"Equipo 01 10:00"_s, u"Comida 09 12:00"_s, u"Equipo 10 16:00"_s,
                           u"Equipo 15 10:00"_s, u"Equipo 29 10:00"_s}));
    // The moved occurrence is now stored as an exception that points at its series.
    EXPECT_EQ(march[3].type, EventType::Exception);
    EXPECT_EQ(march[3].parentId, weekly.id);

    // A week that shows only the moved-away date shows nothing of the series then.
    EXPECT_EQ(subjectsAndStarts(shown("2016-03-07T00:00:00", "2016-03-09T00:00:00")), QStringList());

    // Changing the rule drops the exceptions and removed dates of the old dates.
    weekly.recurrenceInfo = u"RRULE:FREQ=WEEKLY;BYDAY=TH"_s;
    ASSERT_OK(saveAppointment(*store, weekly, {}, now));
    // The count query checks the stored rows that the rule change must drop.
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM CALENDARIO WHERE Tipo = 3"_s), 0);

    // The whole series goes at once.
    march = shown("2016-03-01T00:00:00", "2016-04-01T00:00:00");
    for (const Appointment& a : march)
        if (a.type == EventType::Occurrence) {
            ASSERT_OK(deleteEvent(*store, a, true));
            break;
        }
    // Deleting the whole series leaves only the two single entries, the lunch and the trip.
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM CALENDARIO"_s), 2);
}

TEST_P(AgendaStorage, CatalogueColumnsTravelWithTheRows)
{
    // The column is added behind the store's back, so refreshColumns must discover it.
    company->exec(u"ALTER TABLE CALENDARIO ADD COLUMN Sala VARCHAR(40)"_s);
    ASSERT_OK(store->refreshColumns());
    EXPECT_EQ(store->customColumns(), QStringList{u"Sala"_s});
    Appointment a = appointment("2016-03-09T12:00:00", "2016-03-09T13:00:00", u"Junta"_s);
    a.custom.insert(u"Sala"_s, u"Azul"_s);
    a.campo = u"C000001"_s;
    ASSERT_OK(saveAppointment(*store, a, {}, now));
    auto back = store->find(a.id);
    ASSERT_OK(back);
    ASSERT_TRUE(back->has_value());
    EXPECT_EQ((*back)->custom.value(u"Sala"_s).toString(), u"Azul"_s);
    EXPECT_EQ((*back)->campo, u"C000001"_s);
    // The stored modification time is the `now` passed to saveAppointment.
    EXPECT_EQ((*back)->lastModificationTime, now);
}

TEST_P(AgendaStorage, RestrictedUserSeesAndMarksOnlyOwnEntries)
{
    Appointment others = appointment("2016-03-09T12:00:00", "2016-03-09T13:00:00", u"De otro"_s);
    others.idUsuario = u"luis"_s;
    // store->insert stores the entry under another user's Id.
    ASSERT_OK(store->insert(others));

    // No user query open: no restriction, nothing stamped.
    auto owner = agendaOwner(company->dm);
    ASSERT_OK(owner);
    EXPECT_TRUE(owner->isEmpty());
    EXPECT_TRUE(agendaUserId(company->dm).isEmpty());

    company->exec(u"INSERT INTO GRUPOS (ID_GRUPOS, Nombre) VALUES ('02', 'Ventas')"_s);
    // This group row is what switches the restriction on; the last part of the test removes it
    // again.
    company->exec(u"INSERT INTO GRUPOS_DATOS (ID_GRUPOS, Objeto, SinSolapar) VALUES ('02', 'ActionListAgenda', true)"_s);
    // The user Id contains an apostrophe, doubled in the SQL, so agendaOwner's result also checks
    // that quotes are read back correctly.
    company->exec(u"INSERT INTO USUARIOS (ID_USUARIOS, NIF, Clave, ID_GRUPOS) VALUES ('ana''s', 'ana', 'x', '02')"_s);
    recordset::Query* user = company->dm.query(u"QueryUsuario"_s);
    ASSERT_NE(user, nullptr);
    user->setParam(u"N"_s, u"ana"_s);
    user->setParam(u"C"_s, u"x"_s);
    ASSERT_OK(user->open());

    owner = agendaOwner(company->dm);
    ASSERT_OK(owner);
    EXPECT_EQ(*owner, u"ana's"_s);
    store->setOwner(*owner);
    Appointment mine = appointment("2016-03-10T12:00:00", "2016-03-10T13:00:00", u"Mía"_s);
    ASSERT_OK(saveAppointment(*store, mine, agendaUserId(company->dm), now));
    // Only the user's own entry shows; the other user's entry is hidden.
    EXPECT_EQ(subjectsAndStarts(shown("2016-03-01T00:00:00", "2016-04-01T00:00:00")), QStringList{u"Mía 10 12:00"_s});

    // A group without the restriction row sees everything.
    company->exec(u"DELETE FROM GRUPOS_DATOS"_s);
    owner = agendaOwner(company->dm);
    ASSERT_OK(owner);
    EXPECT_TRUE(owner->isEmpty());
    user->close();
}

TEST_P(AgendaStorage, RemindersFireOncePerOccurrenceFromTheStoredDates)
{
    QDateTime clock = at("2016-03-07T07:00:00");
    ReminderEngine engine(*store);
    // The injected clock puts the engine's notion of time under the test's control.
    engine.setClock([&] { return clock; });
    QList<QStringList> fired;
    QObject::connect(&engine, &ReminderEngine::fired, [&](const QList<DueReminder>& list) {
        QStringList keys;
        for (const DueReminder& d : list)
            keys << d.event.subject + QLatin1Char(' ') + d.occurrenceStart.toString(QStringLiteral("dd HH:mm"));
        fired << keys;
    });

    // CrearAlarma's entry: today at 08:00, reminding a day before: due at once.
    Appointment alarm = reminderAppointment(u"CLIENTES"_s, u"000001"_s, u"C000001"_s, clock.date(), u"000001: Ana"_s,
                                            {}, {});
    ASSERT_OK(saveAppointment(*store, alarm, {}, clock));
    Appointment daily = appointment("2016-03-01T09:00:00", "2016-03-01T09:30:00", u"Diaria"_s);
    daily.type = EventType::Pattern;
    daily.recurrenceInfo = u"RRULE:FREQ=DAILY"_s;
    daily.setReminder(true);
    daily.reminderMinutes = 30;
    ASSERT_OK(saveAppointment(*store, daily, {}, clock));

    engine.start();
    // start() checks at once: the entry at 08:00 that reminds a day before is already due at
    // 07:00; the next check is at most a minute away.
    EXPECT_EQ(fired, (QList<QStringList>{{u"000001: Ana 07 08:00"_s}}));
    EXPECT_GE(engine.nextCheckIn(), 0);
    EXPECT_LE(engine.nextCheckIn(), 60 * 1000);
    ASSERT_OK(engine.check());
    // A second check at the same time announces nothing again.
    EXPECT_EQ(fired.size(), 1) << "a reminder is announced once";

    // The computer slept until 10:00 of the 9th: one reminder for the series, for its latest occurrence.
    clock = at("2016-03-09T10:00:00");
    ASSERT_OK(engine.check());
    ASSERT_EQ(fired.size(), 2);
    EXPECT_EQ(fired[1], QStringList{u"Diaria 09 09:00"_s});
    EXPECT_EQ(engine.due().size(), 2);

    // Snoozed: due again five minutes later, announced again then.
    const DueReminder series = engine.due().last();
    ASSERT_OK(engine.snooze(series, 5));
    ASSERT_OK(engine.check());
    // The snoozed reminder leaves the due list until its five minutes have passed, and six minutes
    // later it is back.
    EXPECT_EQ(engine.due().size(), 1);
    clock = clock.addSecs(6 * 60);
    ASSERT_OK(engine.check());
    ASSERT_EQ(fired.size(), 3);
    EXPECT_EQ(fired[2], QStringList{u"Diaria 09 09:00"_s});

    // Dismissed: the single entry reminds no more; the series next reminds for the 10th.
    for (const DueReminder& d : QList<DueReminder>(engine.due()))
        ASSERT_OK(engine.dismiss(d));
    ASSERT_OK(engine.check());
    EXPECT_TRUE(engine.due().isEmpty());
    auto stored = store->find(daily.id);
    ASSERT_OK(stored);
    // 30 minutes before the occurrence on the 10th at 09:00.
    EXPECT_EQ((*stored)->reminderDate, at("2016-03-10T08:30:00"));
    stored = store->find(alarm.id);
    EXPECT_FALSE((*stored)->reminder());
    // The clock set back does not bring anything back.
    clock = at("2016-03-08T10:00:00");
    ASSERT_OK(engine.check());
    EXPECT_TRUE(engine.due().isEmpty());
    // One minute past the 10th's reminder time of 08:30.
    clock = at("2016-03-10T08:31:00");
    ASSERT_OK(engine.check());
    EXPECT_EQ(fired.last(), QStringList{u"Diaria 10 09:00"_s});
}

TEST_P(AgendaStorage, AppointmentMailGoesToTheLinkedPartysAddress)
{
    company->exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Email) VALUES ('000001', 'Ana', 'ana@example.com')"_s);
    company->exec(u"INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('000002', 'Sin correo')"_s);
    company->exec(u"INSERT INTO PROVEEDORES (ID_PROVEEDORES, Nombre, Email) VALUES ('000001', 'Papelera', 'pedidos@papel.es')"_s);
    struct Case {
        const char* link;
        const char* to;
    };
    // Links start with C for CLIENTES or P for PROVEEDORES; a party without an address, an unknown
    // code, an empty link and a code carrying a quote all yield the literal "Email".
    const Case cases[] = {{"C000001", "ana@example.com"}, {"P000001", "pedidos@papel.es"}, {"C000002", "Email"},
                          {"C999999", "Email"},           {"", "Email"},                 {"C000001' OR '1'='1", "Email"}};
    for (const Case& c : cases) {
        auto to = appointmentRecipient(company->db(), QString::fromLatin1(c.link));
        ASSERT_OK(to);
        EXPECT_EQ(to->toStdString(), c.to) << c.link;
    }
    Appointment a;
    a.subject = u"Visita"_s;
    a.message = u"Llevar el catálogo."_s;
    a.campo = u"C000001"_s;
    // The signature text carries a body marker, and the appointment's message replaces it.
    auto mail = appointmentMail(company->db(), a, u"Un saludo,\nAna<!--body--!>"_s);
    ASSERT_OK(mail);
    EXPECT_EQ(*mail, (AppointmentMail{u"ana@example.com"_s, u"Visita"_s, u"Un saludo,\nAnaLlevar el catálogo."_s}));
    // The marker is matched regardless of case, and every occurrence of it is replaced.
    EXPECT_EQ(appointmentMailBody(u"<!--BODY--!><hr><!--BODY--!>"_s, u"x"_s), u"x<hr>x"_s);
    // Without a marker, the message comes first, followed by a newline and the signature.
    EXPECT_EQ(appointmentMailBody(u"Un saludo"_s, u"Texto"_s), u"Texto\nUn saludo"_s);
}

#ifdef VELMORA_AGENDA_TEST_POSTGRES
// Each build instantiates exactly one backend.
INSTANTIATE_TEST_SUITE_P(Backends, AgendaStorage, ::testing::Values(true), backendName);
#else
INSTANTIATE_TEST_SUITE_P(Backends, AgendaStorage, ::testing::Values(false), backendName);
#endif
