#pragma once
// Decimal rounding of binary floating point, the program's one rounding policy.
// 2.675 is stored as 2.67499999999999982...; rounding it as written on the invoice
// means absorbing that representation error: the value is moved by a relative
// tolerance towards the side the mode favours before rounding to an integer.
// Lines, totals, PDF, SEPA and XML all round with qRound.

#include "data/result.h"

#include <QString>

#include <optional>

namespace velmora {

enum class RoundMode {
    HalfEven,     // "half-even": halves to the even neighbour
    HalfPositive, // "half-positive": halves towards +infinity
    HalfNegative, // "half-negative": halves towards -infinity
    HalfDown,     // "half-down": halves towards zero
    HalfUp,       // "half-up": halves away from zero (qRound)
    Floor,        // "floor": towards -infinity
    Ceiling,      // "ceiling": towards +infinity
    Down,         // "down": towards zero (truncation)
    Up,           // "up": away from zero
    None,         // "none": value unchanged
};

// The names above, as the command line and scripts spell them; nullopt for others.
std::optional<RoundMode> roundModeFromName(const QString& name);
QString roundModeName(RoundMode mode);

// The tolerance that covers the representation error of a double.
inline constexpr long double kDoubleMaxRelErr = 5.481726184209375E-16L;

// `value` rounded to `digits` decimals (negative: to tens, hundreds...) in `mode`,
// after moving it by |value| x maxRelErr. NaN and mode None come back unchanged. A
// value already integral at that scale (|value x 10^digits| >= 2^63) comes back
// unchanged too, rather than overflowing the 64-bit rounding. maxRelErr <= 0 is an
// Error ("MaxRelErr param in call to DecimalRound() must be greater than zero.").
Result<long double> DecimalRound(long double value, int digits, long double maxRelErr, RoundMode mode);

// DecimalRound with the tolerance of a double, which stops growing at 1/16 of the
// last asked decimal (only values beyond 2^46 at that scale reach it, where a larger
// tolerance would push exact values over a half). The result is the double nearest to
// the decimal (2.68, not a neighbour of it), so it compares equal to the literal.
double DecimalRoundDbl(double value, int digits, RoundMode mode);

// Half-up rounding for money: qRound(2.675, 2) = 2.68, qRound(-2.5, 0) = -3,
// qRound(1.005, 2) = 1.01.
double qRound(double value, int digits);

} // namespace velmora
