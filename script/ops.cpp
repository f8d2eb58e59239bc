/*
 * Implements the script language's binary and unary operators on Variant-like values, plus the
 * comparison and set-membership tests built on them. Each operator first unwraps references with
 * deref, tries a fast path for plain Int/Double operands, lets Null propagate, and then handles
 * strings, sets and objects before coercing both sides with numeric. After coercion, the wider of
 * the two kinds (by Rank) decides whether the result is Int, Currency, Date or Double. Failures
 * are reported by raising named script exceptions through raise.
 */
#include "script/ops.h"

#include "script/convert.h"
#include "script/errors.h"
#include "script/object.h"

#include <cmath>

namespace velmora::script {

namespace {

// The order matters: std::max over Rank picks the wider operand kind, so Int with Currency gives
// Currency and anything with Date gives Date.
enum class Rank { Int, Currency, Double, Date };

// Reads a text operand as a number, the way a Variant text meets a number.
Value numberFromText(const Value& v, const FormatSettings& fs)
{
    int64_t n;
    if (strToInt(v.str(), &n))
        return Value::integer(n);
    return Value::real(toDouble(v, fs));
}

Value numeric(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    switch (v.t) {
    case VT::Int:
    case VT::Double:
    case VT::Currency:
    case VT::Date: return v;
    case VT::Unassigned: return Value::integer(0);
    // True counts as -1, so True + 1 gives Int 0.
    case VT::Bool: return Value::integer(v.b ? -1 : 0);
    // A Char is read as the one-character text it holds, so a digit character becomes that digit.
    case VT::Char: return numberFromText(Value::string(QString(QChar(char16_t(v.i)))), fs);
    case VT::String: return numberFromText(v, fs);
    // Objects, sets, arrays and other non-scalar values have no numeric form and raise here.
    default:
        raise(QStringLiteral("EVariantInvalidOpError"), QStringLiteral("Invalid variant operation"));
    }
}

Rank rankOf(const Value& v)
{
    switch (v.t) {
    case VT::Int: return Rank::Int;
    case VT::Currency: return Rank::Currency;
    case VT::Date: return Rank::Date;
    // Double and every type not listed rank as Double; after numeric only Int, Double, Currency
    // and Date can reach this.
    default: return Rank::Double;
    }
}

[[noreturn]] void divByZero() { raise(QStringLiteral("EDivByZero"), QStringLiteral("Division by zero")); }

Value setOp(const Value& a, const Value& b, char op)
{
    // An operand that is not a set counts as the empty set. Any op other than '+' or '-' gives the
    // intersection.
    auto* r = new SetObj;
    const SetObj* sa = a.as<SetObj>();
    const SetObj* sb = b.as<SetObj>();
    std::bitset<256> x = sa ? sa->bits : std::bitset<256>();
    std::bitset<256> y = sb ? sb->bits : std::bitset<256>();
    switch (op) {
    case '+': r->bits = x | y; break;
    case '-': r->bits = x & ~y; break;
    default: r->bits = x & y; break;
    }
    return Value::heap(VT::Set, r);
}

// Multiplication of two fixed-point amounts, rounding half to even like the FPU.
int64_t currencyMul(int64_t a, int64_t b)
{
    // The 128-bit product holds any two int64 amounts without overflow before rescaling.
    const __int128 p = __int128(a) * __int128(b);
    __int128 q = p / kCurrencyScale;
    const __int128 r = p % kCurrencyScale;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // Rounds away from zero when the dropped part is over half a unit, or exactly half and the
    // quotient is odd. In units, 2.5 becomes 2 and 3.5 becomes 4.
    if (twice > kCurrencyScale || (twice == kCurrencyScale && (q % 2 != 0)))
        q += (p < 0 ? -1 : 1);
    return int64_t(q);
}

} // namespace

Value opAdd(const Value& ia, const Value& ib, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    const Value& b = ib.deref();
    // Fast path for Double with Double, or Double mixed with Int; the Int-only case is left to the
    // next line.
    if ((a.t == VT::Double || a.t == VT::Int) && (b.t == VT::Double || b.t == VT::Int) && !(a.t == VT::Int && b.t == VT::Int))
        return Value::real((a.t == VT::Double ? a.d : double(a.i)) + (b.t == VT::Double ? b.d : double(b.i)));
    // Goes through uint64_t so overflow wraps in two's complement instead of being undefined, e.g.
    // the largest int64 plus 1 gives the smallest.
    if (a.t == VT::Int && b.t == VT::Int)
        return Value::integer(int64_t(uint64_t(a.i) + uint64_t(b.i)));
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    const bool as = a.isStringLike(), bs = b.isStringLike();
    // Text joins text; an Unassigned side counts as empty, so Unassigned + "a" gives "a".
    if ((as && bs) || (as && b.t == VT::Unassigned) || (bs && a.t == VT::Unassigned)) {
        QString s = a.t == VT::Unassigned ? QString() : toStr(a, fs);
        s += b.t == VT::Unassigned ? QString() : toStr(b, fs);
        return Value::string(std::move(s));
    }
    if (a.t == VT::Set || b.t == VT::Set)
        return setOp(a, b, '+');
    const Value x = numeric(a, fs), y = numeric(b, fs);
    if (x.t == VT::Int && y.t == VT::Int)
        return Value::integer(int64_t(uint64_t(x.i) + uint64_t(y.i)));
    const Rank r = std::max(rankOf(x), rankOf(y));
    // Reaching Currency rank means both sides are Int or Currency, so both convert to raw
    // fixed-point amounts and add exactly.
    if (r == Rank::Currency)
        return Value::currencyRaw(toCurrencyRaw(x, fs) + toCurrencyRaw(y, fs));
    if (x.t == VT::Date || y.t == VT::Date)
        return Value::date(toDouble(x, fs) + toDouble(y, fs));
    return Value::real(toDouble(x, fs) + toDouble(y, fs));
}

Value opSub(const Value& ia, const Value& ib, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    const Value& b = ib.deref();
    if ((a.t == VT::Double || a.t == VT::Int) && (b.t == VT::Double || b.t == VT::Int) && !(a.t == VT::Int && b.t == VT::Int))
        return Value::real((a.t == VT::Double ? a.d : double(a.i)) - (b.t == VT::Double ? b.d : double(b.i)));
    // Same wrapping integer rule as opAdd. Text operands are not joined here; they go through
    // numeric.
    if (a.t == VT::Int && b.t == VT::Int)
        return Value::integer(int64_t(uint64_t(a.i) - uint64_t(b.i)));
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    if (a.t == VT::Set || b.t == VT::Set)
        return setOp(a, b, '-');
    const Value x = numeric(a, fs), y = numeric(b, fs);
    if (x.t == VT::Int && y.t == VT::Int)
        return Value::integer(int64_t(uint64_t(x.i) - uint64_t(y.i)));
    // The difference of two dates is a plain Double count of days, not a Date.
    if (x.t == VT::Date && y.t == VT::Date)
        return Value::real(x.d - y.d);
    const Rank r = std::max(rankOf(x), rankOf(y));
    if (r == Rank::Currency)
        return Value::currencyRaw(toCurrencyRaw(x, fs) - toCurrencyRaw(y, fs));
    // Date minus a number stays a Date; a number minus a Date falls through to Double.
    if (x.t == VT::Date)
        return Value::date(x.d - toDouble(y, fs));
    return Value::real(toDouble(x, fs) - toDouble(y, fs));
}

Value opMul(const Value& ia, const Value& ib, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    const Value& b = ib.deref();
    if ((a.t == VT::Double || a.t == VT::Int) && (b.t == VT::Double || b.t == VT::Int) && !(a.t == VT::Int && b.t == VT::Int))
        return Value::real((a.t == VT::Double ? a.d : double(a.i)) * (b.t == VT::Double ? b.d : double(b.i)));
    if (a.t == VT::Int && b.t == VT::Int)
        return Value::integer(int64_t(uint64_t(a.i) * uint64_t(b.i)));
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    if (a.t == VT::Set || b.t == VT::Set)
        return setOp(a, b, '*');
    const Value x = numeric(a, fs), y = numeric(b, fs);
    if (x.t == VT::Int && y.t == VT::Int)
        return Value::integer(int64_t(uint64_t(x.i) * uint64_t(y.i)));
    const Rank r = std::max(rankOf(x), rankOf(y));
    // At Currency rank an Int side is a whole number, so scaling the other side's raw amount by it
    // is exact; only Currency times Currency needs rescaling.
    if (r == Rank::Currency) {
        if (x.t == VT::Int)
            return Value::currencyRaw(x.i * y.i);
        if (y.t == VT::Int)
            return Value::currencyRaw(x.i * y.i);
        return Value::currencyRaw(currencyMul(x.i, y.i));
    }
    return Value::real(toDouble(x, fs) * toDouble(y, fs));
}

Value opDivide(const Value& ia, const Value& ib, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    const Value& b = ib.deref();
    // Fast path only for two Doubles with a nonzero divisor; every other case, Ints included,
    // converts to double below and always gives a Double.
    if (a.t == VT::Double && b.t == VT::Double && b.d != 0)
        return Value::real(a.d / b.d);
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    const double x = toDouble(numeric(a, fs), fs);
    const double y = toDouble(numeric(b, fs), fs);
    if (y == 0) {
        // 0/0 raises EInvalidOp and any other value over zero raises EZeroDivide.
        if (x == 0 || std::isnan(x))
            raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        raise(QStringLiteral("EZeroDivide"), QStringLiteral("Floating point division by zero"));
    }
    return Value::real(x / y);
}

Value opIntDiv(const Value& ia, const Value& ib, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    const Value& b = ib.deref();
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    // Both sides are truncated to integers first, so 7.9 div 2 gives 3.
    const int64_t x = toInt(a, fs), y = toInt(b, fs);
    if (y == 0)
        divByZero();
    // Dividing by -1 negates with wrapping, so the smallest int64 divided by -1 gives itself
    // instead of trapping.
    if (y == -1)
        return Value::integer(int64_t(0 - uint64_t(x)));
    return Value::integer(x / y);
}

Value opMod(const Value& ia, const Value& ib, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    const Value& b = ib.deref();
    if (a.t == VT::Null || b.t == VT::Null)
        return Value::null();
    const int64_t x = toInt(a, fs), y = toInt(b, fs);
    if (y == 0)
        divByZero();
    // Any value mod -1 is 0; returning it directly avoids the smallest-int64 overflow in the %
    // operator.
    if (y == -1)
        return Value::integer(0);
    return Value::integer(x % y);
}

Value opShl(const Value& a, const Value& b, const FormatSettings& fs)
{
    const int64_t n = toInt(b, fs);
    // Shift counts outside 0..63 give 0. The shift is done unsigned, so shr is logical: -1 shr 60
    // gives 15.
    return Value::integer(n >= 64 || n < 0 ? 0 : int64_t(uint64_t(toInt(a, fs)) << n));
}

Value opShr(const Value& a, const Value& b, const FormatSettings& fs)
{
    const int64_t n = toInt(b, fs);
    return Value::integer(n >= 64 || n < 0 ? 0 : int64_t(uint64_t(toInt(a, fs)) >> n));
}

static bool bothBool(const Value& a, const Value& b) { return a.deref().t == VT::Bool && b.deref().t == VT::Bool; }

Value opBitAnd(const Value& a, const Value& b, const FormatSettings& fs)
{
    // Two Booleans give a logical result; a Boolean mixed with a number goes through toInt and
    // gives an integer.
    if (bothBool(a, b))
        return Value::boolean(a.deref().b && b.deref().b);
    if (a.deref().t == VT::Null || b.deref().t == VT::Null)
        return Value::null();
    return Value::integer(toInt(a, fs) & toInt(b, fs));
}

Value opBitOr(const Value& a, const Value& b, const FormatSettings& fs)
{
    if (bothBool(a, b))
        return Value::boolean(a.deref().b || b.deref().b);
    if (a.deref().t == VT::Null || b.deref().t == VT::Null)
        return Value::null();
    return Value::integer(toInt(a, fs) | toInt(b, fs));
}

Value opXor(const Value& a, const Value& b, const FormatSettings& fs)
{
    // One Boolean side is enough for a Boolean result: the other side is turned to Boolean and
    // compared for difference.
    if (a.deref().t == VT::Bool || b.deref().t == VT::Bool)
        return Value::boolean(toBool(a, fs) != toBool(b, fs));
    if (a.deref().t == VT::Null || b.deref().t == VT::Null)
        return Value::null();
    return Value::integer(toInt(a, fs) ^ toInt(b, fs));
}

Value opNeg(const Value& ia, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    switch (a.t) {
    case VT::Int: return Value::integer(int64_t(0 - uint64_t(a.i)));
    case VT::Double: return Value::real(-a.d);
    case VT::Date: return Value::date(-a.d);
    case VT::Currency: return Value::currencyRaw(-a.i);
    case VT::Null: return Value::null();
    // numeric always returns Int, Double, Currency or Date, so this recursion ends after one step;
    // for example True becomes -1 and negates to 1.
    default: return opNeg(numeric(a, fs), fs);
    }
}

Value opNot(const Value& ia, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    switch (a.t) {
    case VT::Bool: return Value::boolean(!a.b);
    case VT::Int: return Value::integer(~a.i);
    case VT::Null: return Value::null();
    // Text spelling true or false, in any case and with surrounding spaces, negates logically;
    // other text is negated bitwise as an integer, so "5" gives -6.
    case VT::String: {
        const QString s = a.str().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return Value::boolean(!toBool(a, fs));
        return Value::integer(~toInt(a, fs));
    }
    default: return Value::integer(~toInt(a, fs));
    }
}

// Returns -1, 0 or 1 for less, equal or greater, and 2 when the operands cannot be ordered;
// callers must treat 2 as neither equal nor ordered.
int opCompare(const Value& ia, const Value& ib, const FormatSettings& fs)
{
    const Value& a = ia.deref();
    const Value& b = ib.deref();
    if (a.t == VT::Int && b.t == VT::Int)
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    if (a.t == VT::Null || b.t == VT::Null)
        return (a.t == VT::Null && b.t == VT::Null) ? 0 : 2;
    const bool as = a.isStringLike(), bs = b.isStringLike();
    // Text and Unassigned compare case-sensitively by UTF-16 code units, with Unassigned taken as
    // the empty string.
    if ((as || a.t == VT::Unassigned) && (bs || b.t == VT::Unassigned)) {
        if (a.t == VT::Char && b.t == VT::Char)
            return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
        const QString x = a.t == VT::Unassigned ? QString() : toStr(a, fs);
        const QString y = b.t == VT::Unassigned ? QString() : toStr(b, fs);
        const int c = QString::compare(x, y, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.t == VT::Object || b.t == VT::Object || a.t == VT::ClassRef || b.t == VT::ClassRef || a.t == VT::Routine
        || b.t == VT::Routine) {
        // Objects, class references and routines are only equal when they are the same type and
        // point to the same heap value; otherwise they are unordered.
        if (a.t == b.t && a.p == b.p)
            return 0;
        return 2;
    }
    if (a.t == VT::Set && b.t == VT::Set) {
        const auto x = a.as<SetObj>() ? a.as<SetObj>()->bits : std::bitset<256>();
        const auto y = b.as<SetObj>() ? b.as<SetObj>()->bits : std::bitset<256>();
        if (x == y)
            return 0;
        // For sets -1 means a is a proper subset of b and 1 a proper superset; overlapping sets
        // that are neither give 2.
        if ((x & ~y).none())
            return -1; // subset
        if ((y & ~x).none())
            return 1;
        return 2;
    }
    // False orders before True here, unlike numeric, which maps True to -1.
    if (a.t == VT::Bool && b.t == VT::Bool)
        return int(a.b) - int(b.b);
    const Value x = numeric(a, fs), y = numeric(b, fs);
    if (x.t == VT::Int && y.t == VT::Int)
        return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    if (x.t == VT::Currency && y.t == VT::Currency)
        return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
    const double dx = toDouble(x, fs), dy = toDouble(y, fs);
    if (dx < dy)
        return -1;
    if (dx > dy)
        return 1;
    // Reached when either side is NaN, which compares neither less, greater nor equal.
    return dx == dy ? 0 : 2;
}

// Only an exact 0 counts, so unordered results (2) compare as not equal.
bool opEqual(const Value& a, const Value& b, const FormatSettings& fs) { return opCompare(a, b, fs) == 0; }

// Maps an element to a set bit number: Char and Int by value, Boolean to 0 or 1, one-character
// text by its code unit, anything else through toInt.
int ordinalOf(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    int64_t n;
    if (v.t == VT::Char || v.t == VT::Int)
        n = v.i;
    else if (v.t == VT::Bool)
        n = v.b ? 1 : 0;
    else if (v.t == VT::String && v.str().size() == 1)
        n = v.str()[0].unicode();
    else
        n = toInt(v, fs);
    // Values outside 0..255 give -1 because a set holds only 256 bits.
    return (n < 0 || n > 255) ? -1 : int(n);
}

bool opIn(const Value& elem, const Value& set, const FormatSettings& fs)
{
    const Value& s = set.deref();
    if (s.t == VT::Array) { // FastScript-style "x in [a, b]" on an open list
        for (const Value& v : s.as<ArrayObj>()->items)
            if (opEqual(elem, v, fs))
                return true;
        return false;
    }
    // Besides open lists, only a Set may be the right-hand side; anything else raises.
    if (s.t != VT::Set)
        raise(QStringLiteral("EVariantInvalidOpError"), QStringLiteral("Invalid variant operation"));
    const int n = ordinalOf(elem, fs);
    // An element whose ordinal is out of range is never a member.
    return n >= 0 && s.as<SetObj>() && s.as<SetObj>()->bits.test(size_t(n));
}

} // namespace velmora::script
