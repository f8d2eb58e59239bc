// iCalendar files: one written by another calendar program (a weekly series with a
// moved and a removed occurrence, an all-day yearly entry, times in UTC and in a
// named zone, an alarm) imports with the right occurrences; export then import gives
// the same rows.

#include "agenda/appointment_saving.h"
#include "agenda/calendar_store.h"
#include "agenda/icalendar.h"
#include "agenda/occurrences.h"
#include "tests/forms/lists/list_company.h"
#include "tests/support/result_assert.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <ctime>

using namespace velmora;
using namespace velmora::agenda;
using namespace Qt::StringLiterals;
using velmora::test::ListCompany;

namespace {

// Setting TZ and calling tzset during static initialization makes every local time in this binary
// Madrid time before any test runs. The expected strings, written in Madrid time for UTC and New
// York events, then hold on any machine.
const bool kMadrid = [] {
    qputenv("TZ", "Europe/Madrid");
    tzset();
    return true;
}();

QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// The parameter picks the backend: true is PostgreSQL and false is SQLite, as backendName labels
// them.
class ICalendar : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "icalendar_test";
        static char* argv[] = {name, nullptr};
        // Only one QCoreApplication may exist, so each SetUp creates it only if no instance exists
        // yet.
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        company = std::make_unique<ListCompany>(GetParam());
        // A non-empty skipReason means this backend is not available here. The test is skipped
        // rather than failed.
        if (!company->skipReason.isEmpty())
            GTEST_SKIP() << company->skipReason.toStdString();
        ASSERT_TRUE(company->ok);
        store = std::make_unique<CalendarStore>(company->db());
    }
    // Loads the rows overlapping March 2016 and expands series with eventsInRange. Each entry
    // becomes "dd HH:mm-HH:mm subject". An all-day entry reads 00:00-00:00 because it ends at the
    // next midnight.
    QStringList march()
    {
        auto rows = store->loadRange(at("2016-03-01T00:00:00"), at("2016-04-01T00:00:00"));
        EXPECT_OK(rows);
        QStringList out;
        for (const Appointment& a : eventsInRange(*rows, at("2016-03-01T00:00:00"), at("2016-04-01T00:00:00")))
            out << a.start.toString(u"dd HH:mm"_s) + u"-"_s + a.finish.toString(u"HH:mm "_s) + a.subject;
        return out;
    }
    std::unique_ptr<ListCompany> company;
    std::unique_ptr<CalendarStore> store;
    // A fixed now keeps the reminder dates computed on import independent of the day the test
    // runs.
    const QDateTime now = at("2016-03-01T08:00:00");
};

std::string backendName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "PostgreSQL" : "SQLite"; }

QString fixture() { return QStringLiteral(VELMORA_TEST_DATA "/ics/other-program.ics"); }

} // namespace

TEST_P(ICalendar, AnotherProgramsFileImportsWithItsOccurrences)
{
    auto summary = importICalendarFile(*store, fixture(), now);
    ASSERT_OK(summary);
    EXPECT_EQ(summary->added, 5);
    EXPECT_EQ(summary->skipped, 0);
    // Five rows give seven lines: the weekly series expands into several of them. The 15th is
    // missing because that occurrence is removed, and the 8th is the moved one.
    EXPECT_EQ(march(), (QStringList{
                           u"01 09:00-10:00 Weekly status meeting"_s,
                           u"04 15:00-16:30 Review with the New York office"_s,  // 9:00 in New York
                           u"08 14:00-15:00 Weekly status meeting (moved)"_s,
                           u"10 00:00-00:00 Our Blissful Anniversary"_s,
                           u"11 18:00-19:00 Call with Bob"_s,  // 17:00 UTC
                           u"22 09:00-10:00 Weekly status meeting"_s,
                           u"29 09:00-10:00 Weekly status meeting"_s,  // UNTIL in UTC, after the clocks changed
                       }));
    auto rows = store->loadAll();
    ASSERT_OK(rows);
    for (const Appointment& a : *rows) {
        if (a.subject == u"Our Blissful Anniversary") {
            EXPECT_TRUE(a.allDay());
            EXPECT_EQ(a.state, int(ShowAs::Free));
            EXPECT_EQ(a.type, EventType::Pattern);
        } else if (a.subject == u"Call with Bob") {
            EXPECT_TRUE(a.reminder());
            EXPECT_EQ(a.reminderMinutes, 15);
            // The call starts at 18:00 local time. Its 15-minute reminder gives 17:45.
            EXPECT_EQ(a.reminderDate, at("2016-03-11T17:45:00"));
        } else if (a.subject == u"Weekly status meeting") {
            EXPECT_EQ(a.message, u"Agenda: project status, risks and next steps."_s);
            EXPECT_EQ(a.location, u"Conference room B"_s);
        }
    }

    // The same file again adds nothing.
    summary = importICalendarFile(*store, fixture(), now);
    ASSERT_OK(summary);
    EXPECT_EQ(summary->added, 0);
    EXPECT_EQ(summary->skipped, 4);
    EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM CALENDARIO"_s), 5);
}

TEST_P(ICalendar, ExportThenImportGivesTheSameRows)
{
    // The fixture's rows are imported first, so the export covers both the foreign rows and this
    // program's own row.
    ASSERT_OK(importICalendarFile(*store, fixture(), now));
    // And rows only this program writes: a linked entry of an all-day reminder with its times, a colour.
    Appointment own;
    own.start = at("2016-03-14T08:00:00");
    own.finish = at("2016-03-14T08:30:00");
    own.setAllDay(true);
    own.setReminder(true);
    own.reminderMinutes = 1440;
    own.subject = u"Factura 16F00012"_s;
    own.location = u"Ana, \"la de Toledo\"; sucursal"_s;
    own.message = u"Línea uno\nLínea dos"_s;
    own.tabla = u"INGRESOS"_s;
    own.clave = u"16F00012"_s;
    own.campo = u"C000001"_s;
    own.color = 0x9FDCC9;
    own.state = int(ShowAs::Tentative);
    // Saved as the editor saves it, so its reminder is pending like any the program writes.
    ASSERT_OK(saveAppointment(*store, own, QString(), now));

    auto before = store->loadAll();
    ASSERT_OK(before);
    const QString file = company->dir.filePath(u"agenda.ics"_s);
    ASSERT_OK(exportICalendarFile(*store, file));
    // All rows are deleted so the re-import starts from an empty table. The counts then compare
    // one to one.
    company->exec(u"DELETE FROM CALENDARIO"_s);
    auto summary = importICalendarFile(*store, file, now);
    ASSERT_OK(summary);
    EXPECT_EQ(summary->added, before->size());
    auto after = store->loadAll();
    ASSERT_OK(after);
    ASSERT_EQ(after->size(), before->size());

    // Ids change after a re-import, so rows are compared by content only. The lines are sorted
    // because load order may differ between the two loads.
    auto described = [](const QList<Appointment>& rows) {
        QMap<QString, qint64> patternIds;
        for (const Appointment& a : rows)
            if (a.type == EventType::Pattern)
                patternIds.insert(a.syncId, a.id);
        QStringList out;
        for (const Appointment& a : rows) {
            // An exception counts as linked when its parentId is the id of the pattern with the
            // same syncId. This checks the link survives export and import without comparing raw
            // ids.
            const bool linked = a.type != EventType::Exception || patternIds.value(a.syncId) == a.parentId;
            out << QStringList{a.start.toString(Qt::ISODate), a.finish.toString(Qt::ISODate), a.subject, a.location,
                               a.message, QString::number(a.state), QString::number(a.color),
                               QString::number(int(a.type)), QString::number(a.options), a.recurrenceInfo,
                               QString::number(a.reminderMinutes), a.reminderDate.toString(Qt::ISODate), a.tabla,
                               a.clave, a.campo, linked ? u"linked"_s : u"orphan"_s}
                       .join(u"|"_s);
        }
        out.sort();
        return out.join(u"\n"_s).toStdString();  // one row a line in a failure
    };
    EXPECT_EQ(described(*after), described(*before));
}

TEST_P(ICalendar, AFileThatIsNotACalendarIsRefusedWhole)
{
    // Plain text that is no calendar must give an error, not an empty success.
    auto summary = importICalendar(*store, "this is not a calendar", now);
    EXPECT_FALSE(summary.ok());
    // Truncated inside an event: whatever libical keeps, nothing half-written.
    QFile f(fixture());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    // The file is cut off before the weekly RRULE. The import may fail or keep some events, but
    // every row it reports as added must be in the table and no others. The table is empty here
    // because the first import failed.
    summary = importICalendar(*store, whole.left(whole.indexOf("RRULE:FREQ=WEEKLY")), now);
    if (summary) {
        EXPECT_EQ(company->count(u"SELECT COUNT(*) FROM CALENDARIO"_s), summary->added);
    }
    // A file that does not exist gives an error.
    auto missing = importICalendarFile(*store, company->dir.filePath(u"missing.ics"_s), now);
    EXPECT_FALSE(missing.ok());
}

#ifdef VELMORA_AGENDA_TEST_POSTGRES
// The backend is chosen at build time, so each build runs the suite once, on one backend.
INSTANTIATE_TEST_SUITE_P(Backends, ICalendar, ::testing::Values(true), backendName);
#else
INSTANTIATE_TEST_SUITE_P(Backends, ICalendar, ::testing::Values(false), backendName);
#endif
