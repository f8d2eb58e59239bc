// What the agenda shows: the period label of each view, the checks of the view
// commands, navigation, and the search rule.

#include "agenda/calendar_period.h"
#include "agenda/event_search.h"

#include <gtest/gtest.h>

using namespace velmora::agenda;

namespace {

const QLocale kSpanish(QLocale::Spanish, QLocale::Spain);
const QString kDe = QStringLiteral(" de ");

QDate d(int y, int m, int day) { return QDate(y, m, day); }

} // namespace

TEST(CalendarPeriod, LabelOfEachView)
{
    struct Case {
        SchedulerView view;
        QDate first, last;
        const char* label;
    };
    const Case cases[] = {
        {SchedulerView::Month, d(2016, 3, 1), d(2016, 3, 31), "marzo de 2016"},
        {SchedulerView::Month, d(2016, 2, 29), d(2016, 4, 10), "febrero - abril de 2016"},
        {SchedulerView::Month, d(2015, 12, 1), d(2016, 1, 31), "diciembre de 2015 - enero de 2016"},
        {SchedulerView::Day, d(2016, 3, 7), d(2016, 3, 7), "07 de marzo de 2016"},
        {SchedulerView::Day, d(2016, 3, 7), d(2016, 3, 11), "07 - 11 de marzo de 2016"},
        {SchedulerView::Week, d(2016, 3, 7), d(2016, 3, 13), "07 - 13 de marzo de 2016"},
        {SchedulerView::Week, d(2016, 3, 28), d(2016, 4, 3), "28 de marzo - 03 de abril de 2016"},
        {SchedulerView::Week, d(2015, 12, 28), d(2016, 1, 3), "28 de diciembre de 2015 - 03 de enero de 2016"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(periodLabel({c.view, c.first, c.last}, kSpanish, kDe).toStdString(), c.label);
    // Languages without the word "de".
    EXPECT_EQ(periodLabel({SchedulerView::Week, d(2016, 3, 7), d(2016, 3, 13)}, QLocale(QLocale::English),
                          periodSeparatorFor(QStringLiteral("English"))),
              QStringLiteral("07 - 13 March 2016"));
    EXPECT_EQ(periodSeparatorFor(QStringLiteral("Català")), kDe);
}

TEST(CalendarPeriod, NavigationRelabelsThePeriod)
{
    CalendarPeriod month = periodForCommand(ViewCommand::Month, d(2016, 3, 17));
    EXPECT_EQ(periodLabel(month, kSpanish, kDe), QStringLiteral("marzo de 2016"));
    month = navigate(month, +1);
    EXPECT_EQ(month, (CalendarPeriod{SchedulerView::Month, d(2016, 4, 1), d(2016, 4, 30)}));
    EXPECT_EQ(periodLabel(navigate(navigate(month, -1), -1), kSpanish, kDe), QStringLiteral("febrero de 2016"));
    EXPECT_EQ(periodLabel(navigate(periodForCommand(ViewCommand::Month, d(2016, 12, 5)), +1), kSpanish, kDe),
              QStringLiteral("enero de 2017"));

    // A work week moves by a week; three days side by side move by three.
    EXPECT_EQ(navigate(periodForCommand(ViewCommand::WorkWeek, d(2016, 3, 9)), +1),
              (CalendarPeriod{SchedulerView::Day, d(2016, 3, 14), d(2016, 3, 18)}));
    EXPECT_EQ(navigate(CalendarPeriod{SchedulerView::Day, d(2016, 3, 9), d(2016, 3, 11)}, -1),
              (CalendarPeriod{SchedulerView::Day, d(2016, 3, 6), d(2016, 3, 8)}));
}

TEST(CalendarPeriod, ViewCommandChecksFollowTheSelectedDates)
{
    struct Case {
        QDate first, last;
        SchedulerView current;
        ViewChecks checks;
    };
    const ViewChecks day{true, false, false, false}, work{false, true, false, false}, week{false, false, true, false},
        month{false, false, false, true};
    const Case cases[] = {
        {d(2016, 3, 7), d(2016, 3, 11), SchedulerView::Month, work},   // Monday to Friday
        {d(2016, 3, 9), d(2016, 3, 9), SchedulerView::Month, day},     // one day
        {d(2016, 3, 9), d(2016, 3, 11), SchedulerView::Day, day},      // three days
        {d(2016, 3, 7), d(2016, 3, 13), SchedulerView::Week, week},    // a whole week in the week view
        {d(2016, 3, 7), d(2016, 3, 13), SchedulerView::Day, day},      // seven days side by side
        {d(2016, 3, 1), d(2016, 3, 31), SchedulerView::Day, month},    // more than two weeks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first.toString(Qt::ISODate).toStdString() + " " + c.last.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(viewChecks(periodForSelection(c.first, c.last, c.current)), c.checks);
    }
    EXPECT_EQ(viewChecks(periodForCommand(ViewCommand::WorkWeek, d(2016, 3, 13))), work);
    EXPECT_EQ(periodForCommand(ViewCommand::Week, d(2016, 3, 13)).first, d(2016, 3, 7));
    // Working days Monday to Saturday: a Monday-to-Friday selection is not the work week.
    const int sixDays = kDefaultWorkingDays | 0x40;
    EXPECT_FALSE(workWeekActive({SchedulerView::Day, d(2016, 3, 7), d(2016, 3, 11)}, sixDays));
    EXPECT_TRUE(workWeekActive({SchedulerView::Day, d(2016, 3, 7), d(2016, 3, 12)}, sixDays));
}

TEST(EventSearch, OnlyTheLettersAToZIgnoreCase)
{
    Appointment a;
    a.subject = QStringLiteral("Reunión con Ana");
    a.message = QStringLiteral("Bel trae el presupuesto");
    a.location = QStringLiteral("Oficina");
    struct Case {
        const char* text;
        bool match;
    };
    const Case cases[] = {
        {"", true},
        {"reunión", true},
        {"REUNIóN", true},
        {"REUNIÓN", false},  // an accented letter matches only in its own case
        {"reunion", false},
        {"anabel", true},    // across the end of the subject and the start of the message
        {"puestoofi", true},
        {"madrid", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesSearch(a, QString::fromUtf8(c.text)), c.match) << c.text;

    // The list below the calendar: LIKE in any case, or the date typed.
    a.start = QDateTime(d(2016, 3, 7), QTime(10, 0));
    a.finish = a.start.addSecs(3600);
    EXPECT_TRUE(matchesListFilter(a, QStringLiteral("OFICINA"), kSpanish));
    EXPECT_TRUE(matchesListFilter(a, QStringLiteral("7/3/16"), kSpanish));
    EXPECT_TRUE(matchesListFilter(a, QStringLiteral("07/03/2016"), kSpanish));
    EXPECT_FALSE(matchesListFilter(a, QStringLiteral("8/3/16"), kSpanish));
    EXPECT_FALSE(matchesListFilter(a, QStringLiteral("anabel"), kSpanish));
}
