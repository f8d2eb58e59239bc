// Test tables spell names as plain literals.
#undef QT_NO_CAST_FROM_ASCII

#include "forms/edit_repository.h"

#include <gtest/gtest.h>

using namespace velmora::forms;

namespace {

// A fresh repository on each call means every lookup sees the default formats, whatever another
// test changed.
NumberFormat formatOf(const char* item)
{
    return EditRepository().item(QString::fromLatin1(item))->number;
}

} // namespace

TEST(EditRepository, NumbersShowTheSpanishWayByItem)
{
    // Each case gives an item name, a value and the exact text formatNumber must return for it.
    struct Case {
        const char* item;
        double value;
        const char* shown;
    } cases[] = {
        {"qMoney", 1234.5, "1.234,50 €"},
        {"qMoney", -1234567.891, "-1.234.567,89 €"},
        {"qMoney", -0.004, "0,00 €"},  // no "-0,00"
        {"qMoneyTotal", 0, "0,00 €"},
        {"qPercent2d", 21, "21 %"},
        {"qPercent2d", 7.5, "7,5 %"},
        {"qPercent2d", 10.005, "10,01 %"},
        {"qFloat", 0.1234567, "0,123457"},
        {"qInt", 2.5, "3"},
        {"qCalcMoney", 12345.6789, "12.345,6789"},
    };
    // The item and value are streamed so that a failure names its case, since every case reports
    // from this one line.
    for (const Case& c : cases)
        EXPECT_EQ(formatNumber(formatOf(c.item), c.value), QString::fromUtf8(c.shown)) << c.item << " " << c.value;
}

TEST(EditRepository, TypedNumbersAreReadAndRoundedToTheItemsDecimals)
{
    // Typed text is read in the item's format and rounded to its decimals; e.g. 21,555 % under
    // qPercent2d gives 21.56 and 2,5 under qInt gives 3.
    struct Case {
        const char* item;
        const char* typed;
        double value;
    } cases[] = {
        {"qMoney", "1.234,56", 1234.56},
        {"qMoney", "1234,56 €", 1234.56},
        {"qMoney", "1234.56", 1234.56},  // a lone point from the numeric keypad
        {"qMoney", "1.234.567", 1234567},
        {"qMoney", "2,675", 2.68},        // half up, not the binary 2.67499...
        {"qMoney", "1,005", 1.01},
        {"qMoney", "-2,675", -2.68},
        {"qMoney", "0,1", 0.1},
        {"qPercent2d", "21,555 %", 21.56},
        {"qInt", "2,5", 3},
        {"qFloat", "0,12345675", 0.123457},
    };
    for (const Case& c : cases) {
        auto v = parseNumber(formatOf(c.item), QString::fromUtf8(c.typed));
        ASSERT_TRUE(v.ok()) << c.typed;
        EXPECT_EQ(v->toDouble(), c.value) << c.item << " " << c.typed;
    }
    // Blank input succeeds with a null value, so clearing the field stores null, not zero.
    EXPECT_TRUE(parseNumber(formatOf("qMoney"), QStringLiteral("  ")).value().isNull());
    // A letter, two decimal commas, a lone sign, exponent notation and a sixteen-digit number are
    // each refused.
    for (const char* bad : {"12a", "1,2,3", "-", "1e5", "9999999999999999"})
        EXPECT_FALSE(parseNumber(formatOf("qMoney"), QString::fromLatin1(bad)).ok()) << bad;
}

TEST(EditRepository, WhatTheEditorShowsReadsBackToTheSameValue)
{
    // Each value is first normalized by formatting and reparsing; the stored number must then read
    // back unchanged from both the edit text and the display text.
    for (const char* item : {"qMoney", "qPercent2d", "qFloat", "qCalcMoney", "qInt"}) {
        const NumberFormat f = formatOf(item);
        for (double v : {0.0, 0.1, 0.3, 19.99, 1234567.89, -45.5, 0.000001}) {
            // e.g. 0.000001 under qMoney shows as 0,00 € and is stored as 0.
            const double stored = parseNumber(f, formatNumber(f, v)).value().toDouble();
            EXPECT_EQ(parseNumber(f, editNumberText(f, stored)).value().toDouble(), stored) << item << " " << v;
            EXPECT_EQ(parseNumber(f, formatNumber(f, stored)).value().toDouble(), stored) << item << " " << v;
        }
    }
}

TEST(EditRepository, ConfiguredMoneyDecimalsChangeOnlyThatItem)
{
    EditRepository repo;
    // Only qMoney changes; qMoneyTotal keeps two decimals, as the 1,50 € check shows.
    repo.setMoneyDecimals(QStringLiteral("qMoney"), 3);
    EXPECT_EQ(formatNumber(repo.item(QStringLiteral("qMoney"))->number, 1.5), QStringLiteral("1,500 €"));
    // The item's displayFormat is rebuilt with three decimals in both its positive and its
    // negative section.
    EXPECT_EQ(repo.item(QStringLiteral("qMoney"))->displayFormat, QStringLiteral(",0.000 €;-,0.000 €"));
    EXPECT_EQ(formatNumber(repo.item(QStringLiteral("qMoneyTotal"))->number, 1.5), QStringLiteral("1,50 €"));
    // Parsing uses the new decimals as well: 1,2345 rounds to 1.235.
    EXPECT_EQ(parseNumber(repo.item(QStringLiteral("qMoney"))->number, QStringLiteral("1,2345")).value().toDouble(),
              1.235);
}
