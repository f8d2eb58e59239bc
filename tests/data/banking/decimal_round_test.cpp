/*
 * Checks the rounding helpers of decimal_round. qRound must round halves away from zero even when
 * the stored double lies just under the half. DecimalRoundDbl must follow each RoundMode on ties
 * and non-ties. A tolerance must keep exact decimals from moving. NaN, infinity, huge values and
 * huge digit counts must come back unchanged or as zero. A non-positive tolerance must yield an
 * error Result. The mode names must round-trip.
 */
#include "data/banking/decimal_round.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;

TEST(qRound, HalvesGoAwayFromZeroDespiteBinaryRepresentation)
{
    struct Case {
        double value;
        int digits;
        double expected;
    };
    // The value 2.675 is stored just below 2.675, yet 2.68 is expected. Negative digits round to
    // tens: 1235 at -1 gives 1240. 1e-20 at 2 digits gives 0.
    const Case cases[] = {
        {2.675, 2, 2.68},   {1.005, 2, 1.01},  {-2.5, 0, -3.0},  {2.5, 0, 3.0},
        {0.125, 2, 0.13},   {-0.125, 2, -0.13}, {1.0049, 2, 1.0}, {2.665, 2, 2.67},
        {1234.5, -1, 1230.0}, {1235.0, -1, 1240.0}, {-1235.0, -1, -1240.0},
        {0.1 + 0.2, 2, 0.3}, {19.995, 2, 20.0}, {8.325, 2, 8.33}, {0.285, 2, 0.29},
        {1e-20, 2, 0.0},    {123456789.125, 2, 123456789.13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qRound(c.value, c.digits), c.expected) << c.value << " @" << c.digits;
}

TEST(qRound, SumsOfLineAmountsRoundLikeTheDecimalTotal)
{
    // 3 x 1.115 is 3.345 on paper; in binary it is 3.3449999999999998.
    EXPECT_EQ(qRound(1.115 * 3, 2), 3.35);
    // 0.1 * 3 is 0.30000000000000004 in binary and must still give 0.3.
    EXPECT_EQ(qRound(0.1 * 3, 1), 0.3);
}

TEST(DecimalRound, EveryModeOnTiesAndNonTies)
{
    using M = RoundMode;
    struct Case {
        double value;
        M mode;
        double expected;
    };
    // digits 0 throughout, so the table reads as integers
    const Case cases[] = {
        {2.5, M::HalfEven, 2},     {3.5, M::HalfEven, 4},     {-2.5, M::HalfEven, -2},
        {2.5, M::HalfPositive, 3}, {-2.5, M::HalfPositive, -2},
        {2.5, M::HalfNegative, 2}, {-2.5, M::HalfNegative, -3},
        {2.5, M::HalfDown, 2},     {-2.5, M::HalfDown, -2},   {2.6, M::HalfDown, 3},
        {2.5, M::HalfUp, 3},       {-2.5, M::HalfUp, -3},     {2.4, M::HalfUp, 2},
        {2.7, M::Floor, 2},        {-2.2, M::Floor, -3},      {2.0, M::Floor, 2},
        {2.2, M::Ceiling, 3},      {-2.7, M::Ceiling, -2},    {2.0, M::Ceiling, 2},
        {2.7, M::Down, 2},         {-2.7, M::Down, -2},
        {2.2, M::Up, 3},           {-2.2, M::Up, -3},         {3.0, M::Up, 3},
        {2.7, M::None, 2.7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecimalRoundDbl(c.value, 0, c.mode), c.expected) << c.value << " " << qPrintable(roundModeName(c.mode));
}

TEST(DecimalRound, ToleranceKeepsExactValuesFromMovingInDirectedModes)
{
    // 0.29 * 100 is 28.999999999999996: truncation must still give 0.29, not 0.28.
    EXPECT_EQ(DecimalRoundDbl(0.29, 2, RoundMode::Down), 0.29);
    EXPECT_EQ(DecimalRoundDbl(0.29, 2, RoundMode::Floor), 0.29);
    // The same holds upward: 1.1 must not become 1.2 under Ceiling or Up.
    EXPECT_EQ(DecimalRoundDbl(1.1, 1, RoundMode::Ceiling), 1.1);
    EXPECT_EQ(DecimalRoundDbl(1.1, 1, RoundMode::Up), 1.1);
}

TEST(DecimalRound, NonNumbersExtremesAndBadTolerance)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(qRound(nan, 2)));
    EXPECT_EQ(qRound(std::numeric_limits<double>::infinity(), 2), std::numeric_limits<double>::infinity());
    // Beyond 2^62 at the asked scale a value is already whole: it stays as it is
    // instead of overflowing the integer rounding.
    EXPECT_EQ(qRound(1e300, 2), 1e300);
    EXPECT_EQ(qRound(-9.5e18, 0), -9.5e18);
    // 400 digits leaves the value as it is. At -400 digits every finite value rounds to 0.
    EXPECT_EQ(qRound(123.456, 400), 123.456);
    EXPECT_EQ(qRound(123.456, -400), 0.0);
    // Large amounts: the tolerance must not carry exact values over a half.
    EXPECT_EQ(qRound(1e13, 2), 1e13);
    // 4.0e15 + 0.5 is an exact tie and goes up by one. 1.0e15 + 0.125 lies below the half and goes
    // down.
    EXPECT_EQ(qRound(4.0e15 + 0.5, 0), 4.0e15 + 1);
    EXPECT_EQ(qRound(1.0e15 + 0.125, 0), 1.0e15);
    EXPECT_EQ(qRound(123456789012.345, 2), 123456789012.35);

    // A zero tolerance is an error for a rounding mode. None does no rounding and accepts it.
    Result<long double> bad = DecimalRound(1.5L, 0, 0.0L, RoundMode::HalfUp);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text, QStringLiteral("MaxRelErr param in call to DecimalRound() must be greater than zero."));
    EXPECT_TRUE(DecimalRound(1.5L, 0, 0.0L, RoundMode::None).ok());
    // With a tiny tolerance, 2.345 counts as a tie, and HalfEven picks the even last digit, 4.
    EXPECT_EQ(DecimalRound(2.345L, 2, 1e-18L, RoundMode::HalfEven).value(), 2.34L);
}

TEST(RoundMode, NamesRoundTrip)
{
    for (RoundMode m : {RoundMode::HalfEven, RoundMode::HalfPositive, RoundMode::HalfNegative, RoundMode::HalfDown,
                        RoundMode::HalfUp, RoundMode::Floor, RoundMode::Ceiling, RoundMode::Down, RoundMode::Up,
                        RoundMode::None})
        EXPECT_EQ(roundModeFromName(roundModeName(m)), m);
    // A name roundModeName does not produce gives no mode.
    EXPECT_FALSE(roundModeFromName(QStringLiteral("HALF-UP")).has_value());
}
