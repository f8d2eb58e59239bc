/*
 * Checks field value conversion three ways: reading a stored value of each field kind as string,
 * integer, float and boolean; writing text into each kind; and formatting numbers and dates with
 * display patterns. Each test calls useSpanishFormats first, and the expectations use decimal
 * commas, dot grouping and day-first dates to match. Conversion cases build a fresh one-field
 * record set in insert state and work on field 0, so no case sees another's value.
 */
#include "test_sets.h"

#include "data/recordset/field.h"

using namespace velmora;
using namespace velmora::recordset;
using namespace velmora::recordset::testing;

namespace {

// The rule noted on asInteger holds for asFloat and asBoolean too: an invalid QVariant there means
// that read must fail.
struct Conversion {
    FieldKind kind;
    QVariant stored;     // written through Value
    QString asString;    // expected AsString
    QVariant asInteger;  // expected, or invalid when it must be an Error
    QVariant asFloat;
    QVariant asBoolean;
};

} // namespace

TEST(FieldConversion, ReadsEveryKindAsEveryType)
{
    useSpanishFormats();
    const QDateTime when(QDate(2024, 3, 15), QTime(14, 30));
    // Text reads as a number only when it parses: 42 converts both ways, while 1,5 gives 1.5 as
    // float but fails as integer; of the texts here only True reads as true. The Currency sum 0.1
    // + 0.2 is not exactly 0.3 in binary, yet its text is 0,3. Date and DateTime values fail as
    // integer and boolean, and the DateTime float is the Date float plus 14.5 / 24 for 14:30.
    const QList<Conversion> cases{
        {FieldKind::String, QStringLiteral("42"), QStringLiteral("42"), 42, 42.0, false},
        {FieldKind::String, QStringLiteral("1,5"), QStringLiteral("1,5"), QVariant(), 1.5, false},
        {FieldKind::String, QStringLiteral("Sí"), QStringLiteral("Sí"), QVariant(), QVariant(), false},
        {FieldKind::String, QStringLiteral("True"), QStringLiteral("True"), QVariant(), QVariant(), true},
        {FieldKind::Integer, 7, QStringLiteral("7"), 7, 7.0, true},
        {FieldKind::Float, 2.5, QStringLiteral("2,5"), 2, 2.5, true},  // halves to even, as Round
        {FieldKind::Float, 3.5, QStringLiteral("3,5"), 4, 3.5, true},
        {FieldKind::Currency, 0.1 + 0.2, QStringLiteral("0,3"), 0, 0.1 + 0.2, true},
        {FieldKind::Boolean, true, QStringLiteral("True"), 1, 1.0, true},
        {FieldKind::Date, when, QStringLiteral("15/03/2024"), QVariant(), 45366.0, QVariant()},
        {FieldKind::DateTime, when, QStringLiteral("15/03/2024 14:30:00"), QVariant(), 45366.0 + 14.5 / 24, QVariant()},
        {FieldKind::String, QVariant(), QString(), 0, 0.0, false},  // null reads as zero values
    };
    for (const Conversion& c : cases) {
        RecordSet rs;
        ASSERT_OK(rs.setFieldDefs({FieldDef::make(QStringLiteral("F"), c.kind, 20)}));
        ASSERT_OK(rs.createDataSet());
        ASSERT_OK(rs.append());
        Field* f = rs.field(0);
        ASSERT_OK(f->setValue(c.stored));
        const QString what = kindName(c.kind) + QLatin1Char(' ') + c.stored.toString();
        EXPECT_EQ(f->asString(), c.asString) << qPrintable(what);
        // The test expects null exactly when the stored QVariant is invalid, which holds only for
        // the last case.
        EXPECT_EQ(f->isNull(), !c.stored.isValid()) << qPrintable(what);
        auto i = f->asInteger();
        // Success must match the expectation on its own; the value is compared only when both
        // sides agree one exists, so a wrong outcome is reported once.
        EXPECT_EQ(i.ok(), c.asInteger.isValid()) << qPrintable(what);
        if (i.ok() && c.asInteger.isValid())
            EXPECT_EQ(*i, c.asInteger.toLongLong()) << qPrintable(what);
        auto d = f->asFloat();
        EXPECT_EQ(d.ok(), c.asFloat.isValid()) << qPrintable(what);
        // A tolerance absorbs binary rounding in expectations such as 0.1 + 0.2 and the fractional
        // day added for 14:30.
        if (d.ok() && c.asFloat.isValid())
            EXPECT_NEAR(*d, c.asFloat.toDouble(), 1e-9) << qPrintable(what);
        auto b = f->asBoolean();
        EXPECT_EQ(b.ok(), c.asBoolean.isValid()) << qPrintable(what);
        if (b.ok() && c.asBoolean.isValid())
            EXPECT_EQ(*b, c.asBoolean.toBool()) << qPrintable(what);
    }
}

TEST(FieldConversion, WritesTextIntoEveryKind)
{
    useSpanishFormats();
    struct Case {
        FieldKind kind;
        QString text;
        QVariant expected;  // invalid: null; a QString "error": must fail
    };
    const QVariant fails = QStringLiteral("error");
    // Integer text is trimmed, so " 12 " gives 12, but 12a fails; Float text takes dot grouping
    // with a decimal comma, 1.234,5 giving 1234.5; 31/02/2024 fails because February has no 31st.
    // Date text is stored as a QDateTime at midnight.
    const QList<Case> cases{
        {FieldKind::Integer, QStringLiteral(" 12 "), qlonglong(12)},
        {FieldKind::Integer, QStringLiteral("12a"), fails},
        {FieldKind::Integer, QString(), QVariant()},  // an empty text clears a number
        {FieldKind::Float, QStringLiteral("1.234,5"), 1234.5},
        {FieldKind::Float, QStringLiteral("abc"), fails},
        {FieldKind::Boolean, QStringLiteral("t"), true},
        {FieldKind::Boolean, QStringLiteral("FALSE"), false},
        {FieldKind::Boolean, QStringLiteral("quizá"), fails},
        {FieldKind::Date, QStringLiteral("31/12/2024"), QDateTime(QDate(2024, 12, 31), QTime(0, 0))},
        {FieldKind::Date, QStringLiteral("31/02/2024"), fails},
        {FieldKind::DateTime, QStringLiteral("01/02/2024 08:05:00"), QDateTime(QDate(2024, 2, 1), QTime(8, 5))},
        {FieldKind::String, QString(), QStringLiteral("")},  // an empty text stays a text
    };
    for (const Case& c : cases) {
        RecordSet rs;
        ASSERT_OK(rs.setFieldDefs({FieldDef::make(QStringLiteral("F"), c.kind, 20)}));
        ASSERT_OK(rs.createDataSet());
        ASSERT_OK(rs.append());
        Status s = rs.field(0)->setAsString(c.text);
        const QString what = kindName(c.kind) + QLatin1Char(' ') + c.text;
        // String is excluded because the failure marker is itself a QString: a String case
        // expecting the text error would otherwise be taken as a failure case.
        if (c.expected == fails && c.kind != FieldKind::String) {
            EXPECT_FALSE(s.ok()) << qPrintable(what);
            continue;
        }
        ASSERT_TRUE(s.ok()) << qPrintable(what) << qPrintable(s.error().message());
        // Compared as a QVariant, so empty text in an Integer field must leave an invalid (null)
        // value, while the same text in a String field gives an empty string.
        EXPECT_EQ(rs.field(0)->value(), c.expected) << qPrintable(what);
    }
}

TEST(FieldConversion, DisplayFormats)
{
    useSpanishFormats();
    struct Case {
        QString pattern;
        double value;
        QString expected;
    };
    // Semicolons split a pattern into positive, negative and zero sections: -2.5 takes the second,
    // marked by parentheses with no minus, and 0 takes the third, printed as its literal text.
    // Under 0.00, -0.001 rounds to 0,00 with no sign, and 00000 pads 42 to five digits.
    const QList<Case> floats{
        {QStringLiteral("#,##0.00"), 1234567.891, QStringLiteral("1.234.567,89")},
        {QStringLiteral("#,##0.00"), 2.675, QStringLiteral("2,68")},  // half away from zero, as written
        {QStringLiteral("0.##"), 3.1, QStringLiteral("3,1")},
        {QStringLiteral("#,##0.00 €"), -5.0, QStringLiteral("-5,00 €")},
        // The money items' format: the leading comma groups thousands, it is not text.
        {QStringLiteral(",0.00 €;-,0.00 €"), 1234.5, QStringLiteral("1.234,50 €")},
        {QStringLiteral(",0.00 €;-,0.00 €"), -98765.432, QStringLiteral("-98.765,43 €")},
        {QStringLiteral("0.00;(0.00);cero"), -2.5, QStringLiteral("(2,50)")},
        {QStringLiteral("0.00;(0.00);cero"), 0.0, QStringLiteral("cero")},
        {QStringLiteral("00000"), 42, QStringLiteral("00042")},
        {QStringLiteral("0.00"), -0.001, QStringLiteral("0,00")},
    };
    for (const Case& c : floats)
        EXPECT_EQ(formatFloat(c.pattern, c.value), c.expected) << qPrintable(c.pattern);

    // In these patterns nn is minutes and mm the month, except that mm right after an hour, as in
    // h:mm, means minutes; quoted text is copied as is and mmmm gives the full month name.
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), when), QStringLiteral("05/03/2024 09:07:03"));
    EXPECT_EQ(formatDateTime(QStringLiteral("d/m/yy h:mm"), when), QStringLiteral("5/3/24 9:07"));
    EXPECT_EQ(formatDateTime(QStringLiteral("dd 'de' mmmm"), when), QStringLiteral("05 de marzo"));

    RecordSet rs;
    ASSERT_OK(rs.setFieldDefs({FieldDef::make(QStringLiteral("Total"), FieldKind::Currency)}));
    ASSERT_OK(rs.createDataSet());
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.field(0)->setAsFloat(1500));
    // The display format affects only displayText; asString still gives 1500 with no grouping or
    // decimals.
    rs.field(0)->setDisplayFormat(QStringLiteral("#,##0.00"));
    EXPECT_EQ(rs.field(0)->displayText(), QStringLiteral("1.500,00"));
    EXPECT_EQ(rs.field(0)->asString(), QStringLiteral("1500"));
    // Once set, the handler supplies displayText in place of the format. The expected [] shows
    // that f.asString(), called inside it, returns the handler's empty non-display result rather
    // than 1500.
    rs.field(0)->setOnGetText([](const Field& f, bool display) {
        return display ? QStringLiteral("[") + f.asString() + QStringLiteral("]") : QString();
    });
    EXPECT_EQ(rs.field(0)->displayText(), QStringLiteral("[]"));
}
