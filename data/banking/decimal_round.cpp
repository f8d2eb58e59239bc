#include "data/banking/decimal_round.h"

#include <cmath>

namespace velmora {

namespace {

// Beyond this every long double is an integer, and a 64-bit integer would overflow.
constexpr long double kIntegralLimit = 9223372036854775807.0L / 2; // 2^62

// Nearest integer, ties to even, whatever the floating-point environment says.
long double roundHalfEven(long double x)
{
    const long double r = std::floor(x);
    const long double diff = x - r; // exact: x and r are close
    if (diff > 0.5L)
        return r + 1;
    if (diff < 0.5L)
        return r;
    return std::fmod(r, 2.0L) == 0 ? r : r + 1;
}

long double withSign(long double magnitude, long double value) { return value < 0 ? -magnitude : magnitude; }

struct Scaled {
    long double integer = 0;
    long double p = 1;
};

// The double tolerance is about 2.5 units in the last place. Past 2^46 at the asked
// scale that is more than 1/16 of a unit, and it would carry exact values over a half
// (qRound(1e13, 2) would give 10000000000000.01): there the fraction is exact enough
// and the tolerance stops growing.
constexpr long double kMaxDoubleErr = 0.0625L;

Scaled roundScaled(long double value, int digits, long double maxRelErr, RoundMode mode, long double errCap = 0)
{
    long double p = 1;
    for (int i = 0, n = digits < 0 ? -digits : digits; i < n && std::isfinite(p); ++i)
        p *= 10;
    const long double scaled = digits >= 0 ? value * p : value / p;
    long double err = digits >= 0 ? std::fabs(value * maxRelErr) * p : std::fabs(value * maxRelErr) / p;
    if (errCap > 0 && err > errCap)
        err = errCap;
    const long double mag = std::fabs(scaled);
    long double i = 0;
    switch (mode) {
    case RoundMode::HalfEven: {
        const long double i1 = roundHalfEven(scaled - err);
        i = std::fmod(i1, 2.0L) != 0 ? roundHalfEven(scaled + err) : i1;
        break;
    }
    case RoundMode::HalfPositive: i = roundHalfEven(scaled + err); break;
    case RoundMode::HalfNegative: i = roundHalfEven(scaled - err); break;
    case RoundMode::HalfDown: i = withSign(roundHalfEven(mag - err), value); break;
    case RoundMode::HalfUp: i = withSign(roundHalfEven(mag + err), value); break;
    case RoundMode::Floor: i = roundHalfEven(scaled + err - 0.5L); break;
    case RoundMode::Ceiling: i = roundHalfEven(scaled - err + 0.5L); break;
    case RoundMode::Down: i = withSign(roundHalfEven(mag + err - 0.5L), value); break;
    case RoundMode::Up: i = withSign(roundHalfEven(mag - err + 0.5L), value); break;
    case RoundMode::None: break;
    }
    return {i, p};
}

bool leftAlone(long double value, int digits, RoundMode mode)
{
    if (std::isnan(value) || mode == RoundMode::None || std::isinf(value))
        return true;
    long double p = 1;
    for (int i = 0; i < digits && std::isfinite(p); ++i)
        p *= 10;
    return digits >= 0 && !(std::fabs(value * p) < kIntegralLimit);
}

} // namespace

std::optional<RoundMode> roundModeFromName(const QString& name)
{
    static const struct {
        const char* name;
        RoundMode mode;
    } names[] = {
        {"half-even", RoundMode::HalfEven}, {"half-positive", RoundMode::HalfPositive},
        {"half-negative", RoundMode::HalfNegative}, {"half-down", RoundMode::HalfDown},
        {"half-up", RoundMode::HalfUp}, {"floor", RoundMode::Floor}, {"ceiling", RoundMode::Ceiling},
        {"down", RoundMode::Down}, {"up", RoundMode::Up}, {"none", RoundMode::None},
    };
    for (const auto& n : names)
        if (name == QLatin1String(n.name))
            return n.mode;
    return std::nullopt;
}

QString roundModeName(RoundMode mode)
{
    switch (mode) {
    case RoundMode::HalfEven: return QStringLiteral("half-even");
    case RoundMode::HalfPositive: return QStringLiteral("half-positive");
    case RoundMode::HalfNegative: return QStringLiteral("half-negative");
    case RoundMode::HalfDown: return QStringLiteral("half-down");
    case RoundMode::HalfUp: return QStringLiteral("half-up");
    case RoundMode::Floor: return QStringLiteral("floor");
    case RoundMode::Ceiling: return QStringLiteral("ceiling");
    case RoundMode::Down: return QStringLiteral("down");
    case RoundMode::Up: return QStringLiteral("up");
    case RoundMode::None: return QStringLiteral("none");
    }
    return QString();
}

Result<long double> DecimalRound(long double value, int digits, long double maxRelErr, RoundMode mode)
{
    if (std::isnan(value) || mode == RoundMode::None)
        return value;
    if (!(maxRelErr > 0))
        return Error(QStringLiteral("MaxRelErr param in call to DecimalRound() must be greater than zero."));
    if (leftAlone(value, digits, mode))
        return value;
    const Scaled s = roundScaled(value, digits, maxRelErr, mode);
    if (digits >= 0)
        return s.integer / s.p;
    // A step larger than any long double: every value rounds to 0 or to infinity.
    return s.integer == 0 ? 0.0L : s.integer * s.p;
}

double DecimalRoundDbl(double value, int digits, RoundMode mode)
{
    if (std::isnan(value) || mode == RoundMode::None || leftAlone(value, digits, mode))
        return value;
    const Scaled s = roundScaled(value, digits, kDoubleMaxRelErr, mode, kMaxDoubleErr);
    // One correctly rounded double division gives the double nearest the decimal;
    // dividing in long double first and narrowing after may miss it by one unit.
    if (digits >= 0 && digits <= 22 && std::fabs(s.integer) < 9007199254740992.0L)
        return double(s.integer) / double(s.p);
    if (digits >= 0)
        return double(s.integer / s.p);
    return s.integer == 0 ? 0.0 : double(s.integer * s.p);
}

double qRound(double value, int digits) { return DecimalRoundDbl(value, digits, RoundMode::HalfUp); }

} // namespace velmora
