// Access's formatting and date functions as the SQLite connection runs them, and the
// column types written for each Access type and read back.

#include "data/sql/access_functions.h"
#include "data/sql/column_types.h"

#include <gtest/gtest.h>

using namespace velmora::sql;

namespace {

// Builds the time in UTC, so expected text never depends on the machine's zone.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s), Qt::UTC);
}

// Expected output uses Spanish conventions: comma for decimals, dot for thousands, Spanish day and
// month names, "Sí" for Yes/No. Examples: "0;(0)" uses its second section for negatives, so -3
// gives "(3)" with no minus sign. A third section handles zero, giving "cero". A backslash makes
// the next character literal, so "\Q q" is "Q 1".
TEST(AccessFormat, DatesAndNumbers)
{
    const QDateTime t = at(2016, 3, 7, 14, 5, 9);
    const struct {
        QVariant value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {t, "DD/MM/YYYY", "07/03/2016"},
        {t, "d/m/yy", "7/3/16"},
        {t, "dddd, d \"de\" mmmm", "lunes, 7 de marzo"},
        {t, "ddd dd-mmm-yyyy", "lun 07-mar-2016"},
        {t, "hh:mm:ss", "14:05:09"},          // m after h is the minute
        {t, "h:nn AM/PM", "2:05 PM"},
        {t, "yyyy\\Q q, \\Www", "2016Q 1, W11"},
        {t, "Short Date", "07/03/2016"},
        {t, "General Date", "07/03/2016 14:05:09"},
        {QStringLiteral("2016-03-07 00:00:00"), "dd/mm/yyyy", "07/03/2016"}, // a stored date
        {1234.5, "#,##0.00", "1.234,50"},
        {1234.5, "0", "1235"},
        {-1234.5, "#,##0.00 €", "-1.234,50 €"},
        {0.125, "0.0%", "12,5%"},
        {2.675, "0.00", "2,68"},
        {0.5, "#.##", ",5"},
        {-3.0, "0;(0)", "(3)"},
        {0.0, "0;(0);\"cero\"", "cero"},
        {1234567.0, "Standard", "1.234.567,00"},
        {1.0, "Yes/No", "Sí"},
        {QStringLiteral("42"), "000", "042"},
        {QStringLiteral("texto"), ">", "TEXTO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(access::format(c.value, QString::fromUtf8(c.pattern)).toStdString(), c.expected) << c.pattern;
}

// str() puts a space before non-negative numbers. val() skips spaces among digits and stops at the
// first non-numeric character: " 1 2.5abc" gives 12.5, and "abc" gives 0. cint() rounds halves to
// even: 2.5 gives 2 and 3.5 gives 4.
TEST(AccessFunctions, StrValCStrCInt)
{
    EXPECT_EQ(access::str(5), QStringLiteral(" 5"));
    EXPECT_EQ(access::str(-2.5), QStringLiteral("-2.5"));
    EXPECT_EQ(access::str(0.1 + 0.2), QStringLiteral(" 0.3"));
    EXPECT_EQ(access::cstr(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(access::cstr(QVariant(at(2016, 3, 7))), QStringLiteral("07/03/2016"));
    EXPECT_DOUBLE_EQ(access::val(QStringLiteral(" 1 2.5abc")), 12.5);
    EXPECT_DOUBLE_EQ(access::val(QStringLiteral("abc")), 0);
    EXPECT_DOUBLE_EQ(access::val(QStringLiteral("-1e2x")), -100);
    EXPECT_EQ(access::cint(2.5), 2);
    EXPECT_EQ(access::cint(3.5), 4);
    EXPECT_EQ(access::cint(-2.6), -3);
    // Day comes before month: "7/3/16" is 7 March 2016. "31/02/2016" is no real date, so parsing
    // gives an empty result.
    ASSERT_TRUE(access::parseDate(QStringLiteral("7/3/16")));
    EXPECT_EQ(*access::parseDate(QStringLiteral("7/3/16")), at(2016, 3, 7));
    EXPECT_FALSE(access::parseDate(QStringLiteral("31/02/2016")));
}

// Adding months or years clamps to the month's last day: 31 January + 1 month is 29 February in
// leap 2016. 29 February 2016 − 1 year is 28 February 2015.
TEST(AccessFunctions, DateArithmetic)
{
    EXPECT_EQ(*access::dateAdd(QStringLiteral("m"), 1, at(2016, 1, 31)), at(2016, 2, 29));
    EXPECT_EQ(*access::dateAdd(QStringLiteral("yyyy"), -1, at(2016, 2, 29)), at(2015, 2, 28));
    EXPECT_EQ(*access::dateAdd(QStringLiteral("h"), 25, at(2016, 3, 7)), at(2016, 3, 8, 1));
    // DateDiff counts the boundaries crossed, not whole periods.
    EXPECT_EQ(*access::dateDiff(QStringLiteral("yyyy"), at(2016, 12, 31), at(2017, 1, 1)), 1);
    // 23:00 to 01:00 is two hours, but it crosses one midnight, so the result is 1.
    EXPECT_EQ(*access::dateDiff(QStringLiteral("d"), at(2016, 3, 7, 23), at(2016, 3, 8, 1)), 1);
    EXPECT_EQ(*access::dateDiff(QStringLiteral("m"), at(2016, 3, 31), at(2016, 2, 1)), -1);
    EXPECT_EQ(*access::dateDiff(QStringLiteral("ww"), at(2016, 3, 5), at(2016, 3, 6)), 1); // Saturday to Sunday
    EXPECT_EQ(*access::datePart(QStringLiteral("w"), at(2016, 3, 6)), 1);                 // Sunday
    // Weeks start on Sunday, and week 1 holds 1 January (a Friday in 2016), so Sunday 3 January
    // starts week 2.
    EXPECT_EQ(*access::datePart(QStringLiteral("ww"), at(2016, 1, 3)), 2);
    EXPECT_EQ(*access::datePart(QStringLiteral("q"), at(2016, 11, 3)), 4);
    // An unknown interval code gives an empty result rather than a date.
    EXPECT_FALSE(access::dateAdd(QStringLiteral("x"), 1, at(2016, 1, 1)));
}

// Round trip: Access type name to kind, kind to the type declared on each backend, and that
// declaration back to the same kind. Text must also keep its size of 40.
TEST(ColumnTypes, EveryAccessTypeReadsBackAsItsKind)
{
    const struct {
        const char* access;
        ColumnKind kind;
    } types[] = {{"VARCHAR", ColumnKind::Text},  {"MEMO", ColumnKind::Memo},         {"LONGTEXT", ColumnKind::Memo},
                 {"LONG", ColumnKind::Integer},  {"SMALLINT", ColumnKind::Integer},  {"BYTE", ColumnKind::Integer},
                 {"FLOAT", ColumnKind::Float},   {"SINGLE", ColumnKind::Float},      {"CURRENCY", ColumnKind::Currency},
                 {"DATETIME", ColumnKind::DateTime}, {"YESNO", ColumnKind::Boolean}, {"BIT", ColumnKind::Boolean},
                 {"OLEOBJECT", ColumnKind::Binary}, {"AUTOINCREMENT", ColumnKind::Counter}};
    for (const auto& t : types) {
        const ColumnKind kind = kindFromAccessType(QString::fromLatin1(t.access));
        ASSERT_EQ(kind, t.kind) << t.access;
        const bool counter = kind == ColumnKind::Counter;
        // SQLite: a counter key is the INTEGER PRIMARY KEY; PostgreSQL: SERIAL reads as integer + nextval().
        const QString sqlite = declaredType(kind, 40, Backend::SQLite);
        int size = 0;
        EXPECT_EQ(kindFromDeclaredType(sqlite, Backend::SQLite, counter, {}, &size), kind) << t.access;
        if (kind == ColumnKind::Text)
            EXPECT_EQ(size, 40);
        // A PostgreSQL counter is given as the bare "integer" plus a nextval() default. Only the
        // counter flag and that default tell it apart from a plain integer.
        const QString pgStored = counter ? QStringLiteral("integer") : declaredType(kind, 40, Backend::PostgreSQL);
        EXPECT_EQ(kindFromDeclaredType(pgStored, Backend::PostgreSQL, counter,
                                       counter ? QStringLiteral("nextval('t_id_seq'::regclass)") : QString()),
                  kind)
            << t.access;
    }
    // What PostgreSQL's format_type() reports for the types we declare.
    EXPECT_EQ(kindFromDeclaredType(QStringLiteral("character varying(50)"), Backend::PostgreSQL), ColumnKind::Text);
    EXPECT_EQ(kindFromDeclaredType(QStringLiteral("public.vel_yesno"), Backend::PostgreSQL), ColumnKind::Boolean);
    EXPECT_EQ(kindFromDeclaredType(QStringLiteral("timestamp without time zone"), Backend::PostgreSQL), ColumnKind::DateTime);
    // An INTEGER column that is not the key is a plain integer on SQLite.
    EXPECT_EQ(kindFromDeclaredType(QStringLiteral("INTEGER"), Backend::SQLite, false), ColumnKind::Integer);
}

} // namespace
