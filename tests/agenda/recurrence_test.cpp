// Series: the editor's rules as RRULEs expanded by libical, the Spanish and English
// descriptions, the due-time texts, and a weekly series across a daylight-saving change.

#include "agenda/occurrences.h"
#include "agenda/recurrence.h"
#include "agenda/recurrence_text.h"
#include "agenda/reminder_rules.h"
#include "data/database.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <ctime>

using namespace velmora::agenda;

namespace {

// Every time in these tests is Madrid's: the daylight-saving change is a real one.
const bool kMadrid = [] {
    // Setting TZ before any test makes every local time Madrid's. The 27 March 2016 change from +1
    // to +2 then takes place inside the tested ranges.
    qputenv("TZ", "Europe/Madrid");
    tzset();
    return true;
}();

const QLocale kSpanish(QLocale::Spanish, QLocale::Spain);
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

// An ISO text without an offset parses as local time, here Madrid's.
QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

RecurrenceRule daily(int interval = 1)
{
    RecurrenceRule r;
    r.frequency = Frequency::Daily;
    r.interval = interval;
    return r;
}
// days is a mask of weekday constants combined with |, such as Tuesday | Thursday, which becomes
// BYDAY=TU,TH.
RecurrenceRule weekly(int days, int interval = 1)
{
    RecurrenceRule r;
    r.frequency = Frequency::Weekly;
    r.weekdays = days;
    r.interval = interval;
    return r;
}
RecurrenceRule monthlyDay(int day, int interval = 1)
{
    RecurrenceRule r;
    r.frequency = Frequency::Monthly;
    r.dayNumber = day;
    r.interval = interval;
    return r;
}
// An ordinal of 5 stands for the last one in the month. For example, monthlyWeekday(5,
// DayKind::Friday) is written as BYDAY=-1FR.
RecurrenceRule monthlyWeekday(int ordinal, DayKind kind, int interval = 1)
{
    RecurrenceRule r;
    r.frequency = Frequency::Monthly;
    r.byWeekday = true;
    r.ordinal = ordinal;
    r.dayKind = kind;
    r.interval = interval;
    return r;
}
// The monthly rule is built first, then frequency and month are overridden. Yearly rules reuse the
// day fields of the monthly ones.
RecurrenceRule yearlyDay(int month, int day)
{
    RecurrenceRule r = monthlyDay(day);
    r.frequency = Frequency::Yearly;
    r.month = month;
    return r;
}
RecurrenceRule yearlyWeekday(int month, int ordinal, DayKind kind)
{
    RecurrenceRule r = monthlyWeekday(ordinal, kind);
    r.frequency = Frequency::Yearly;
    r.month = month;
    return r;
}

// Each case ties an editor rule to the RRULE text it must produce, its first four dates from the
// start, and its Spanish description.
struct RuleCase {
    RecurrenceRule rule;
    const char* start;
    const char* rrule;
    QStringList dates;  // the first occurrences, as an independent RRULE reader gives them
    const char* spanish;
};

QList<RuleCase> ruleCases()
{
    using namespace weekday;
    // A daily rule with everyWeekday set is written as a daily rule limited to Monday to Friday.
    // Starting on Friday 4 March, it goes on to Monday the 7th.
    RecurrenceRule everyWeekday = daily();
    everyWeekday.everyWeekday = true;
    RecurrenceRule threeTuesdays = weekly(Tuesday);
    threeTuesdays.end = RecurrenceEnd::Count;
    threeTuesdays.count = 3;
    // An until date of 3 March becomes UNTIL=20160303T235959, so an occurrence at any time on the
    // last day is still included.
    RecurrenceRule untilThird = daily();
    untilThird.end = RecurrenceEnd::Until;
    untilThird.until = QDate(2016, 3, 3);
    const char* t = "2016-03-01T10:00:00";
    auto d = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* s : list)
            out << QString::fromLatin1(s);
        return out;
    };
    return {
        {daily(), t, "FREQ=DAILY", d({"2016-03-01", "2016-03-02", "2016-03-03", "2016-03-04"}), "cada día"},
        {daily(3), t, "FREQ=DAILY;INTERVAL=3", d({"2016-03-01", "2016-03-04", "2016-03-07", "2016-03-10"}), "cada 3 días"},
        {everyWeekday, "2016-03-04T10:00:00", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR",
         d({"2016-03-04", "2016-03-07", "2016-03-08", "2016-03-09"}), "todos los días de la semana"},
        {weekly(Tuesday), t, "FREQ=WEEKLY;BYDAY=TU", d({"2016-03-01", "2016-03-08", "2016-03-15", "2016-03-22"}), "cada martes"},
        {weekly(Tuesday | Thursday, 2), t, "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH",
         d({"2016-03-01", "2016-03-03", "2016-03-15", "2016-03-17"}), "cada 2 semanas en martes y jueves"},
        {weekly(Monday | Wednesday | Friday), "2016-03-02T10:00:00", "FREQ=WEEKLY;BYDAY=MO,WE,FR",
         d({"2016-03-02", "2016-03-04", "2016-03-07", "2016-03-09"}), "cada lunes, miércoles y viernes"},
        {weekly(Saturday | Sunday, 3), "2016-03-05T10:00:00", "FREQ=WEEKLY;INTERVAL=3;BYDAY=SA,SU",
         d({"2016-03-05", "2016-03-06", "2016-03-26", "2016-03-27"}), "cada 3 semanas en domingo y sábado"},
        {monthlyDay(15), "2016-03-15T10:00:00", "FREQ=MONTHLY;BYMONTHDAY=15",
         d({"2016-03-15", "2016-04-15", "2016-05-15", "2016-06-15"}), "el día 15 de cada mes"},
        {monthlyDay(31), "2016-03-31T10:00:00", "FREQ=MONTHLY;BYMONTHDAY=31",
         d({"2016-03-31", "2016-05-31", "2016-07-31", "2016-08-31"}), "el día 31 de cada mes"},
        {monthlyDay(10, 2), "2016-03-10T10:00:00", "FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=10",
         d({"2016-03-10", "2016-05-10", "2016-07-10", "2016-09-10"}), "el día 10 de cada 2 meses"},
        {monthlyWeekday(1, DayKind::Monday), "2016-03-07T10:00:00", "FREQ=MONTHLY;BYDAY=1MO",
         d({"2016-03-07", "2016-04-04", "2016-05-02", "2016-06-06"}), "el primer lunes de cada mes"},
        {monthlyWeekday(5, DayKind::Friday), "2016-03-25T10:00:00", "FREQ=MONTHLY;BYDAY=-1FR",
         d({"2016-03-25", "2016-04-29", "2016-05-27", "2016-06-24"}), "el último viernes de cada mes"},
        {monthlyWeekday(2, DayKind::Weekday), "2016-03-02T10:00:00", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2",
         d({"2016-03-02", "2016-04-04", "2016-05-03", "2016-06-02"}), "el segundo día de la semana de cada mes"},
        {monthlyWeekday(5, DayKind::WeekendDay, 3), "2016-03-27T10:00:00",
         "FREQ=MONTHLY;INTERVAL=3;BYDAY=SA,SU;BYSETPOS=-1", d({"2016-03-27", "2016-06-26", "2016-09-25", "2016-12-31"}),
         "el último día del fin de semana de cada 3 meses"},
        {monthlyWeekday(1, DayKind::Day), t, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR,SA,SU;BYSETPOS=1",
         d({"2016-03-01", "2016-04-01", "2016-05-01", "2016-06-01"}), "el primer día de cada mes"},
        {monthlyWeekday(4, DayKind::Thursday), "2016-03-24T10:00:00", "FREQ=MONTHLY;BYDAY=4TH",
         d({"2016-03-24", "2016-04-28", "2016-05-26", "2016-06-23"}), "el cuarto jueves de cada mes"},
        {yearlyDay(3, 14), "2016-03-14T10:00:00", "FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=14",
         d({"2016-03-14", "2017-03-14", "2018-03-14", "2019-03-14"}), "cada mes de marzo el día 14"},
        {yearlyDay(2, 29), "2020-02-29T10:00:00", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29",
         d({"2020-02-29", "2024-02-29", "2028-02-29", "2032-02-29"}), "cada mes de febrero el día 29"},
        {yearlyWeekday(5, 5, DayKind::Monday), "2016-05-30T10:00:00", "FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO",
         d({"2016-05-30", "2017-05-29", "2018-05-28", "2019-05-27"}), "el último lunes de mayo"},
        {yearlyWeekday(1, 3, DayKind::Weekday), "2017-01-04T10:00:00",
         "FREQ=YEARLY;BYMONTH=1;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=3", d({"2017-01-04", "2018-01-03", "2019-01-03", "2020-01-03"}),
         "el tercer día de la semana de enero"},
        {threeTuesdays, t, "FREQ=WEEKLY;BYDAY=TU;COUNT=3", d({"2016-03-01", "2016-03-08", "2016-03-15"}), "cada martes"},
        {untilThird, t, "FREQ=DAILY;UNTIL=20160303T235959", d({"2016-03-01", "2016-03-02", "2016-03-03"}), "cada día"},
    };
}

// Keeps only the dates, so the cases compare days. The time of day is checked separately.
QStringList dates(const QList<QDateTime>& times)
{
    QStringList out;
    for (const QDateTime& t : times)
        out << t.date().toString(Qt::ISODate);
    return out;
}

} // namespace

TEST(Recurrence, EditorRulesBecomeRRulesThatLibicalExpandsToTheirDates)
{
    // For each case, the rule must be written as the expected RRULE, expanded to the expected four
    // dates at 10:00, read back unchanged, and described in Spanish.
    for (const RuleCase& c : ruleCases()) {
        SCOPED_TRACE(c.rrule);
        const QString rrule = toRRule(c.rule);
        EXPECT_EQ(rrule.toStdString(), c.rrule);
        RecurrenceInfo info;
        info.rrule = rrule;
        const QDateTime start = at(c.start);
        const QList<QDateTime> first = firstOccurrences(info, start, 4);
        EXPECT_EQ(dates(first), c.dates);
        for (const QDateTime& o : first)
            EXPECT_EQ(o.time(), QTime(10, 0));
        // The editor reads back the rule it wrote.
        auto back = ruleFromRRule(rrule, start.date());
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == c.rule);
        EXPECT_EQ(ruleText(c.rule, TextLanguage::Spanish, kSpanish).toStdString(), c.spanish);

        // A window years later gives what walking the series from its start gives:
        // the expansion may start near the window, never elsewhere.
        const QDateTime from = start.addYears(3).addDays(17);
        const QDateTime to = from.addMonths(5);
        QList<QDateTime> walked;
        // 2000 occurrences always reach past the window. The densest rules, daily and every
        // weekday, cover about 2000 days and 2800 days, while the window ends about 1290 days
        // after the start.
        for (const QDateTime& o : firstOccurrences(info, start, 2000))
            if (o >= from && o < to)
                walked << o;
        EXPECT_EQ(expandOccurrences(info, start, 3600, from, to), walked);
    }
}

TEST(Recurrence, RemovedOccurrencesAndRulesTheEditorCannotShow)
{
    // Two EXDATEs drop the Tuesdays of 8 and 22 March. The first three occurrences are then the
    // 1st, 15th and 29th.
    RecurrenceInfo info = RecurrenceInfo::fromText(
        QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=TU\nEXDATE:20160308T100000,20160322T100000"));
    EXPECT_EQ(dates(firstOccurrences(info, at("2016-03-01T10:00:00"), 3)),
              (QStringList{QStringLiteral("2016-03-01"), QStringLiteral("2016-03-15"), QStringLiteral("2016-03-29")}));
    // Writing the parsed text and parsing it again must give the same text, so recurrence info
    // survives a load and save.
    EXPECT_EQ(RecurrenceInfo::fromText(info.toText()).toText(), info.toText());

    // Kept and expanded as written, described by its frequency.
    for (const char* foreign : {"FREQ=MONTHLY;BYMONTHDAY=1,15", "FREQ=HOURLY;INTERVAL=4", "FREQ=YEARLY;BYYEARDAY=100"})
        EXPECT_FALSE(ruleFromRRule(QString::fromLatin1(foreign), QDate(2016, 3, 1)).has_value()) << foreign;
    RecurrenceInfo twice;
    twice.rrule = QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=1,15");
    EXPECT_EQ(dates(firstOccurrences(twice, at("2016-03-01T09:00:00"), 3)),
              (QStringList{QStringLiteral("2016-03-01"), QStringLiteral("2016-03-15"), QStringLiteral("2016-04-01")}));
    SeriesDescription s{twice.rrule, at("2016-03-01T09:00:00"), at("2016-03-01T10:00:00"), false};
    // A rule the editor cannot show is described only by its frequency and times. Two days a month
    // reads as "cada mes".
    EXPECT_EQ(recurrenceDescription(s, false, TextLanguage::Spanish, kSpanish), QStringLiteral("cada mes de 9:00 a 10:00"));

    // An unknown frequency is refused. A broken RRULE expands to no occurrences instead of
    // failing.
    EXPECT_FALSE(checkRRule(QStringLiteral("FREQ=SOMETIMES")).ok());
    EXPECT_TRUE(expandOccurrences(RecurrenceInfo::fromText(QStringLiteral("RRULE:garbage")), at("2016-03-01T09:00:00"),
                                  0, at("2016-01-01T00:00:00"), at("2017-01-01T00:00:00"))
                    .isEmpty());
}

TEST(RecurrenceText, DescriptionsInFullAndShort)
{
    struct Case {
        const char* rrule;
        const char* start;
        const char* finish;
        bool allDay;
        // full picks the long sentence with the start and end dates. false gives the short form
        // without them.
        bool full;
        TextLanguage language;
        const char* text;
    };
    const Case cases[] = {
        // All day, exactly one day: no time part.
        {"FREQ=DAILY", "2016-03-07T00:00:00", "2016-03-08T00:00:00", true, true, TextLanguage::Spanish,
         "Tiene lugar cada día efectiva el 7/3/16."},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH", "2016-03-01T10:00:00", "2016-03-01T11:30:00", false, true,
         TextLanguage::Spanish, "Tiene lugar cada 2 semanas en martes y jueves efectiva el 1/3/16 de 10:00 a 11:30."},
        // An end by count reads as the date of the last occurrence.
        {"FREQ=WEEKLY;BYDAY=TU;COUNT=3", "2016-03-01T10:00:00", "2016-03-01T11:00:00", false, true,
         TextLanguage::Spanish, "Tiene lugar cada martes efectiva el 1/3/16 hasta 15/3/16 de 10:00 a 11:00."},
        {"FREQ=MONTHLY;INTERVAL=3;BYDAY=SA,SU;BYSETPOS=-1", "2016-03-27T09:00:00", "2016-03-29T09:00:00", false, false,
         TextLanguage::Spanish, "el último día del fin de semana de cada 3 meses de 9:00 durante 2 días"},
        {"FREQ=MONTHLY;BYMONTHDAY=15;UNTIL=20161215T235959", "2016-03-15T16:00:00", "2016-03-15T17:30:00", false, false,
         TextLanguage::Spanish, "el día 15 de cada mes de 16:00 a 17:30"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH", "2016-03-01T10:00:00", "2016-03-01T11:30:00", false, true,
         TextLanguage::English, "Occurs every 2 weeks on Tuesday and Thursday effective 01/03/2016 from 10:00 to 11:30."},
        {"FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO;COUNT=2", "2016-05-30T00:00:00", "2016-05-31T00:00:00", true, true,
         TextLanguage::English, "Occurs the last Monday of May effective 30/05/2016 until 29/05/2017."},
        {"", "2016-05-30T00:00:00", "2016-05-31T00:00:00", true, true, TextLanguage::Spanish, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const SeriesDescription s{QString::fromLatin1(c.rrule), at(c.start), at(c.finish), c.allDay};
        const QLocale& locale = c.language == TextLanguage::Spanish ? kSpanish : kEnglish;
        EXPECT_EQ(recurrenceDescription(s, c.full, c.language, locale).toStdString(), c.text);
    }
    // Catalan gets the Spanish texts. Any other language shown, such as German, falls back to
    // English.
    EXPECT_EQ(textLanguageFor(QStringLiteral("Català")), TextLanguage::Spanish);
    EXPECT_EQ(textLanguageFor(QStringLiteral("Deutsch")), TextLanguage::English);
}

TEST(RecurrenceText, DueTimes)
{
    const QDateTime now = at("2016-03-07T12:00:00");
    struct Case {
        qint64 startInSecs;
        const char* spanish;
        const char* english;
    };
    // Amounts are truncated down. For example, 90 minutes reads as 1 hour, 15 days overdue as 2
    // weeks (15 / 7 = 2), and under a minute late as now.
    const Case cases[] = {
        {0, "Ahora", "Now"},
        {-59, "Ahora", "Now"},
        {60, "1 minuto", "1 minute"},
        {5 * 60 + 30, "5 minutos", "5 minutes"},
        {3600, "1 hora", "1 hour"},
        {90 * 60, "1 hora", "1 hour"},
        {-2 * 3600, "2 horas vencido", "2 hours overdue"},
        {86400, "1 dia", "1 day"},
        {-2 * 86400, "2 dias vencido", "2 days overdue"},
        {-15 * 86400, "2 semanas vencido", "2 weeks overdue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spanish);
        EXPECT_EQ(dueTimeText(now.addSecs(c.startInSecs), now, TextLanguage::Spanish).toStdString(), c.spanish);
        EXPECT_EQ(dueTimeText(now.addSecs(c.startInSecs), now, TextLanguage::English).toStdString(), c.english);
    }
}

TEST(Recurrence, WeeklySeriesKeepsItsWallClockTimeAcrossTheSpringChange)
{
    // Madrid moves from +1 to +2 on Sunday 27 March 2016.
    Appointment pattern;
    pattern.id = 7;
    pattern.type = EventType::Pattern;
    pattern.start = at("2016-03-21T10:00:00");
    pattern.finish = at("2016-03-21T11:00:00");
    pattern.recurrenceInfo = QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO");
    pattern.setReminder(true);
    pattern.reminderMinutes = 15;

    // The window from 20 March to 11 April holds the Mondays 21 and 28 March and 4 April, which
    // gives three occurrences.
    const QList<Appointment> shown = eventsInRange({pattern}, at("2016-03-20T00:00:00"), at("2016-04-11T00:00:00"));
    ASSERT_EQ(shown.size(), 3);
    for (const Appointment& o : shown) {
        EXPECT_EQ(o.start.time(), QTime(10, 0));
        EXPECT_EQ(o.durationSecs(), 3600);
        EXPECT_EQ(o.type, EventType::Occurrence);
        // Every occurrence points back to the pattern's stored row, so editing one can find the
        // series.
        EXPECT_EQ(o.storedId(), 7);
    }
    // Real time between the first two: a week less the hour the clocks went forward.
    EXPECT_EQ(shown[0].start.secsTo(shown[1].start), 7 * 86400 - 3600);

    // The reminder of the occurrence after the change is due at 9:45 on its day.
    scheduleReminder(pattern, nullptr, at("2016-03-22T08:00:00"));
    EXPECT_EQ(pattern.reminderDate, at("2016-03-28T09:45:00"));
    // One minute after the reminder time, the reminder is due and names its occurrence. One minute
    // before, it is not.
    auto due = dueReminderOf(pattern, {}, at("2016-03-28T09:46:00"));
    ASSERT_TRUE(due.has_value());
    EXPECT_EQ(due->occurrenceStart, at("2016-03-28T10:00:00"));
    EXPECT_FALSE(dueReminderOf(pattern, {}, at("2016-03-28T09:44:00")).has_value());
}

TEST(Recurrence, TimesTheSpringChangeSkipsComeOneHourLater)
{
    // 02:30 does not exist in Madrid on 27 March 2016: it reads as 03:30, as in other
    // calendar programs, and the series keeps 02:30 on the other Sundays.
    Appointment pattern;
    pattern.id = 8;
    pattern.type = EventType::Pattern;
    pattern.start = at("2016-03-20T02:30:00");
    pattern.finish = at("2016-03-20T03:00:00");
    // The EXDATE removes 10 April, so the window from 19 March to 18 April keeps four of its five
    // Sundays.
    pattern.recurrenceInfo = QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=SU\nEXDATE:20160410T023000");
    QStringList starts;
    for (const Appointment& o : eventsInRange({pattern}, at("2016-03-19T00:00:00"), at("2016-04-18T00:00:00")))
        starts << o.start.toString(Qt::ISODate) + QLatin1Char('/') + QString::number(o.durationSecs() / 60);
    EXPECT_EQ(starts, (QStringList{QStringLiteral("2016-03-20T02:30:00/30"), QStringLiteral("2016-03-27T03:30:00/30"),
                                   QStringLiteral("2016-04-03T02:30:00/30"), QStringLiteral("2016-04-17T02:30:00/30")}));

    // Removing the shifted occurrence removes it, and a stored 02:30 of that day (another
    // program's row) reads as 03:30 instead of midnight.
    RecurrenceInfo info = RecurrenceInfo::fromText(pattern.recurrenceInfo);
    // The shifted occurrence is removed by its 03:30 time, the time it is shown at. The EXDATE
    // list must survive the text round trip.
    info.exdates << at("2016-03-27T03:30:00");
    pattern.recurrenceInfo = info.toText();
    EXPECT_EQ(RecurrenceInfo::fromText(pattern.recurrenceInfo).exdates, info.exdates);
    EXPECT_EQ(eventsInRange({pattern}, at("2016-03-26T00:00:00"), at("2016-03-28T00:00:00")).size(), 0);
    // Reading a stored 02:30 of 27 March, a time that does not exist that day, gives 03:30. This
    // matches how the series shows it.
    EXPECT_EQ(velmora::Database::fromStorage(QStringLiteral("2016-03-27 02:30:00"), velmora::sql::ColumnKind::DateTime)
                  .toDateTime(),
              at("2016-03-27T03:30:00"));
}
