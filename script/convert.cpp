/*
 * Converts script Values between kinds and to and from text, following variant-style rules: each
 * to* function dereferences its input, switches on the tag, and either converts or raises
 * EVariantTypeCastError through castError. Text is read through valInteger and valReal, which
 * report the position where parsing failed, or through strToInt and strToFloat, which use the
 * decimal separator from FormatSettings. Currency travels as a raw integer scaled by
 * kCurrencyScale, with four fraction digits. Doubles are formatted by first turning them into a
 * Decimal of significant digits and an exponent, then rounding and splitting it, and finally
 * placing signs and separators from the FormatSettings passed in.
 */
#include "script/convert.h"

#include "script/datetime.h"
#include "script/errors.h"
#include "script/object.h"
#include "script/types.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace velmora::script {

// Builds locale-independent settings: '.' for decimals, ',' for thousands, and year-month-day
// dates; every other field keeps the value FormatSettings starts with.
FormatSettings FormatSettings::invariant()
{
    FormatSettings fs;
    fs.decimalSeparator = QLatin1Char('.');
    fs.thousandSeparator = QLatin1Char(',');
    fs.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.dateSeparator = QLatin1Char('-');
    return fs;
}

// Names the kind of the dereferenced value for error messages; Char shares UnicodeString and
// ClassRef shares Dispatch, while Ref leaves the switch and ends as Unknown.
QString kindName(const Value& v)
{
    switch (v.deref().t) {
    case VT::Unassigned: return QStringLiteral("Empty");
    case VT::Null: return QStringLiteral("Null");
    case VT::Bool: return QStringLiteral("Boolean");
    case VT::Int: return QStringLiteral("Int64");
    case VT::Double: return QStringLiteral("Double");
    case VT::Currency: return QStringLiteral("Currency");
    case VT::Date: return QStringLiteral("Date");
    case VT::Char:
    case VT::String: return QStringLiteral("UnicodeString");
    case VT::Array: return QStringLiteral("Array");
    case VT::Record: return QStringLiteral("Record");
    case VT::Set: return QStringLiteral("Set");
    case VT::Object:
    case VT::ClassRef: return QStringLiteral("Dispatch");
    case VT::Routine: return QStringLiteral("Routine");
    case VT::Ref: break;
    }
    return QStringLiteral("Unknown");
}

// Always raises; the message names the source kind from kindName and the target type given by the
// caller.
[[noreturn]] static void castError(const Value& v, const char* to)
{
    raise(QStringLiteral("EVariantTypeCastError"),
          QStringLiteral("Could not convert variant of type (%1) into type (%2)").arg(kindName(v), QLatin1String(to)));
}

int64_t bankersRound(double x)
{
    if (std::isnan(x) || std::isinf(x) || std::fabs(x) > 9.2e18)
        raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
    return static_cast<int64_t>(std::nearbyint(x)); // default mode: to nearest, ties to even
}

// Scales to the raw fixed-point form and rounds half to even, so 1.23456 becomes 12346 at four
// places.
int64_t currencyFromDouble(double x)
{
    return bankersRound(x * double(kCurrencyScale));
}
double currencyToDouble(int64_t raw) { return double(raw) / double(kCurrencyScale); }

namespace {
// Returns the index of the first character that is neither space nor tab; only leading blanks are
// skipped, so a trailing blank later makes parsing fail.
int skipBlanks(const QString& s)
{
    int i = 0;
    while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
        ++i;
    return i;
}
} // namespace

// Returns 0 on success; otherwise it returns the 1-based position of the first character it could
// not use and leaves *out at 0. A sign may come before a base prefix ($ or 0x for hex, % for
// binary, & for octal), so "-$10" gives -16.
int valInteger(const QString& s, int64_t* out)
{
    *out = 0;
    int i = skipBlanks(s);
    bool neg = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        neg = s[i++] == QLatin1Char('-');
    int base = 10;
    if (i < s.size() && s[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i < s.size() && s[i] == QLatin1Char('%')) {
        base = 2;
        ++i;
    } else if (i < s.size() && s[i] == QLatin1Char('&')) {
        base = 8;
        ++i;
    } else if (i + 1 < s.size() && s[i] == QLatin1Char('0') && (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Nothing after the blanks, sign or prefix counts as failure: "" returns 1 and "$" returns 2.
    if (i >= s.size())
        return i + 1;
    // Up to 2^64 - 1 in hexadecimal, binary and octal; the signed range in decimal.
    const uint64_t limit = base != 10 ? std::numeric_limits<uint64_t>::max()
                                      : uint64_t(std::numeric_limits<int64_t>::max()) + (neg ? 1u : 0u);
    // acc holds the magnitude and the sign is applied afterwards by unsigned negation. So
    // "-9223372036854775808" parses while its positive form fails, and "$FFFFFFFFFFFFFFFF" wraps
    // to -1.
    uint64_t acc = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Letters count as digits 10 to 35; anything else gets 36, which no base accepts, so it
        // fails the check below.
        int d = 36;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            d = c - 'A' + 10;
        // Rejects a digit the base does not allow, or one that would push acc past limit. For a
        // positive decimal, limit is 9223372036854775807; with acc at 922337203685477580, digit 7
        // passes because (limit-7)/10 equals acc, and digit 8 fails.
        if (d >= base || acc > (limit - uint64_t(d)) / uint64_t(base))
            return i + 1;
        acc = acc * uint64_t(base) + uint64_t(d);
    }
    *out = neg ? int64_t(uint64_t(0) - acc) : int64_t(acc);
    return 0;
}

// Uses the same return convention as valInteger, for a plain decimal number: an optional sign,
// digits with an optional '.', an optional exponent that needs digits, and nothing after. "5." and
// ".5" pass; "." returns 2 and "1e" returns 3. Only '.' is accepted, whatever the settings say.
int valReal(const QString& s, double* out)
{
    *out = 0;
    int i = skipBlanks(s);
    const int start = i;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        ++i;
    auto digits = [&] {
        const int from = i;
        while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
            ++i;
        return i > from;
    };
    // A mantissa needs a digit on at least one side of the point.
    bool any = digits();
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        any = digits() || any;
    }
    if (!any)
        return i + 1;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
            ++i;
        if (!digits())
            return i + 1;
    }
    if (i < s.size())
        return i + 1;
    // strtod reads from the sign onward; the checks above have already proved that the whole text
    // is a number.
    const QByteArray text = s.mid(start).toLatin1();
    *out = std::strtod(text.constData(), nullptr);
    return 0;
}

// Writes *out only when valInteger accepts the whole text, so prefixed and signed forms such as
// "$1F" are valid here.
bool strToInt(const QString& text, int64_t* out)
{
    int64_t v;
    if (valInteger(text, &v) != 0)
        return false;
    *out = v;
    return true;
}

// Copies the trimmed text to ASCII for strtod, turning fs.decimalSeparator into '.'. It allows one
// separator before any exponent, a sign only at the start or right after E, and E only after a
// digit. Any other character fails, thousands separators included. With ',' as the separator,
// "1,5e3" becomes "1.5e3", that is 1500.
bool strToFloat(const QString& text, const FormatSettings& fs, double* out)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    QByteArray a;
    a.reserve(s.size());
    bool sawDigit = false, sawSep = false, sawExp = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Accepts only ASCII digits, since isDigit alone would let other Unicode digits through.
        if (c.isDigit() && c.unicode() < 128) {
            a.append(char(c.unicode()));
            sawDigit = true;
        } else if (c == fs.decimalSeparator && !sawSep && !sawExp) {
            a.append('.');
            sawSep = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && sawDigit && !sawExp) {
            a.append('e');
            sawExp = true;
            if (i + 1 < s.size() && (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'))) {
                a.append(char(s[i + 1].unicode()));
                ++i;
            }
            // An exponent with nothing after it, as in "1e" or "1e+", fails.
            if (i + 1 >= s.size())
                return false;
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && i == 0) {
            a.append(char(c.unicode()));
        } else {
            return false;
        }
    }
    if (!sawDigit)
        return false;
    char* end = nullptr;
    const double d = std::strtod(a.constData(), &end);
    // strtod must consume the whole copy.
    if (end != a.constData() + a.size())
        return false;
    *out = d;
    return true;
}

// True becomes -1, with all bits set. Doubles and dates round half to even. A string is tried as
// an integer first, so prefixes work, and then as a float with the settings' separator: "2,5"
// under ',' gives 2. Null and other kinds raise.
int64_t toInt(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    switch (v.t) {
    case VT::Int: return v.i;
    case VT::Unassigned: return 0;
    case VT::Bool: return v.b ? -1 : 0;
    case VT::Char: return v.i;
    case VT::Double:
    case VT::Date: return bankersRound(v.d);
    case VT::Currency: return bankersRound(currencyToDouble(v.i));
    case VT::String: {
        int64_t n;
        if (strToInt(v.str(), &n))
            return n;
        double d;
        if (strToFloat(v.str(), fs, &d))
            return bankersRound(d);
        castError(v, "Int64");
    }
    default: castError(v, "Int64");
    }
}

// Strings are tried as a number first and only then as date text. True gives -1; Null and other
// kinds raise.
double toDouble(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    switch (v.t) {
    case VT::Double:
    case VT::Date: return v.d;
    case VT::Int: return double(v.i);
    case VT::Currency: return currencyToDouble(v.i);
    case VT::Unassigned: return 0;
    case VT::Bool: return v.b ? -1 : 0;
    case VT::String: {
        double d;
        if (strToFloat(v.str(), fs, &d))
            return d;
        double dt;
        if (strToDateTime(v.str(), fs, &dt))
            return dt;
        castError(v, "Double");
    }
    default: castError(v, "Double");
    }
}

int64_t toCurrencyRaw(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    if (v.t == VT::Currency)
        return v.i;
    if (v.t == VT::Int)
        return v.i * kCurrencyScale;
    if (v.t == VT::String) {
        // Exact parse: "0,1" must be 1000, not whatever 0.1 rounds to.
        double d;
        // Validates the text with the same rules as the other conversions before the exact parse,
        // and d also serves the double fallback.
        if (!strToFloat(v.str(), fs, &d))
            castError(v, "Currency");
        QString t = v.str().trimmed();
        t.replace(fs.decimalSeparator, QLatin1Char('.'));
        if (!t.contains(QLatin1Char('e')) && !t.contains(QLatin1Char('E'))) {
            const int dot = t.indexOf(QLatin1Char('.'));
            QString frac = dot >= 0 ? t.mid(dot + 1) : QString();
            QString whole = dot >= 0 ? t.left(dot) : t;
            if (frac.size() <= 4) {
                frac = frac.leftJustified(4, QLatin1Char('0'));
                bool ok1 = true, ok2 = true;
                const bool neg = whole.startsWith(QLatin1Char('-'));
                if (neg || whole.startsWith(QLatin1Char('+')))
                    whole = whole.mid(1);
                const qint64 w = whole.isEmpty() ? 0 : whole.toLongLong(&ok1);
                const qint64 f = frac.toLongLong(&ok2);
                if (ok1 && ok2)
                    return (neg ? -1 : 1) * (w * kCurrencyScale + f);
            }
        }
        return currencyFromDouble(d);
    }
    return currencyFromDouble(toDouble(v, fs));
}

// For strings: "true" or "false" in any case after trimming, otherwise any number, with non-zero
// meaning true. "0.0" is false and "yes" raises.
bool toBool(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    switch (v.t) {
    case VT::Bool: return v.b;
    case VT::Int: return v.i != 0;
    case VT::Unassigned: return false;
    case VT::Double:
    case VT::Date: return v.d != 0;
    case VT::Currency: return v.i != 0;
    case VT::String: {
        const QString s = v.str().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d;
        if (strToFloat(s, fs, &d))
            return d != 0;
        castError(v, "Boolean");
    }
    default: castError(v, "Boolean");
    }
}

// Char gives one UTF-16 unit and Unassigned an empty string; arrays convert only when isCharArray
// accepts them. Null raises here; varToStr is the variant that maps it to an empty string.
QString toStr(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    switch (v.t) {
    case VT::String: return v.str();
    case VT::Char: return QString(QChar(char16_t(v.i)));
    case VT::Unassigned: return QString();
    case VT::Int: return QString::number(v.i);
    case VT::Bool: return v.b ? QStringLiteral("True") : QStringLiteral("False");
    case VT::Double: return floatToStr(v.d, fs);
    case VT::Currency: return currToStr(v.i, fs);
    case VT::Date: return dateTimeToStr(v.d, fs);
    case VT::Array:
        if (isCharArray(v))
            return charArrayText(v);
        castError(v, "UnicodeString");
    default: castError(v, "UnicodeString");
    }
}

// Null gives an empty string, and an object gives its class name, or an empty string when
// as<ObjectBase> yields none. Everything else goes through toStr.
QString varToStr(const Value& v, const FormatSettings& fs)
{
    if (v.deref().t == VT::Null)
        return QString();
    if (v.deref().t == VT::Object) {
        const ObjectBase* o = v.deref().as<ObjectBase>();
        return o ? o->className() : QString();
    }
    return toStr(v, fs);
}

double toDate(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    if (v.t == VT::String) {
        double d;
        if (strToDateTime(v.str(), fs, &d))
            return d;
        if (strToFloat(v.str(), fs, &d))
            return d;
        castError(v, "Date");
    }
    return toDouble(v, fs);
}

// A string must hold exactly one UTF-16 unit. Other kinds go through toInt and are cut to 16 bits,
// so 65601 gives the same unit as 65.
char16_t toChar(const Value& in, const FormatSettings& fs)
{
    const Value& v = in.deref();
    if (v.t == VT::Char)
        return char16_t(v.i);
    if (v.t == VT::String) {
        if (v.str().size() == 1)
            return v.str()[0].unicode();
        castError(v, "Char");
    }
    return char16_t(toInt(v, fs));
}

// ---- number texts ----

namespace {

// Holds a double as significant digits plus an exponent: 123.45 is digits "12345" with exp 3, and
// zero has no digits.
struct Decimal {
    bool neg = false;
    QByteArray digits; // no leading zeros; empty for zero
    int exp = 0;       // value = 0.digits × 10^exp
};

Decimal toDecimal(double v, int precision)
{
    Decimal d;
    if (v == 0 || std::isnan(v) || std::isinf(v))
        return d;
    d.neg = v < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    const QByteArray s(buf);
    const int e = s.indexOf('e');
    QByteArray mant = s.left(e);
    mant.replace(".", "");
    const int exp = s.mid(e + 1).toInt();
    while (!mant.isEmpty() && mant.endsWith('0'))
        mant.chop(1);
    d.digits = mant;
    d.exp = exp + 1;
    return d;
}

// Rounds to `decimals` digits after the point, half away from zero.
void roundDecimal(Decimal& d, int decimals)
{
    // keep counts the digits before the cut. For 123.45 with 1 decimal, keep is 4 and the dropped
    // '5' rounds up to "1235". A carry through nines adds a leading digit: 9.995 with 2 decimals
    // gives "000", then "1000" with exp 2, trimmed to 10. A keep below 0 means the value is under
    // a tenth of the last kept place, so it becomes zero.
    const int keep = d.exp + decimals;
    if (keep >= d.digits.size())
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend('1');
            d.exp += 1;
        } else {
            d.digits[i] = char(d.digits[i] + 1);
        }
    }
    // Removes trailing zeros left by truncation or by the carry, keeping the form toDecimal
    // produces.
    while (!d.digits.isEmpty() && d.digits.endsWith('0'))
        d.digits.chop(1);
}

// Puts sep before each group of three digits counted from the right, so "1234567" becomes
// "1,234,567". It expects bare digits, so callers pass the part without its sign.
QString group(const QString& intPart, QChar sep)
{
    QString out;
    const int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += intPart[i];
    }
    return out;
}

// Integer and fraction digit strings of a rounded decimal.
void splitDecimal(const Decimal& d, QString* intPart, QString* frac)
{
    // Pads integer digits with zeros where exp passes the digit count ("12" with exp 4 gives
    // "1200") and defaults them to "0". A negative exp puts zeros ahead of the fraction: "5" with
    // exp -2 gives "0" and "005".
    intPart->clear();
    frac->clear();
    for (int i = 0; i < d.exp; ++i)
        *intPart += QLatin1Char(i < d.digits.size() ? d.digits[i] : '0');
    if (intPart->isEmpty())
        *intPart = QStringLiteral("0");
    for (int i = std::max(0, d.exp); i < d.digits.size(); ++i)
        *frac += QLatin1Char(d.digits[i]);
    if (d.exp < 0 && !d.digits.isEmpty())
        *frac = QString(-d.exp, QLatin1Char('0')) + *frac;
}

} // namespace

// Uses 15 significant digits. An exp above 15 or below -3, that is a magnitude of 1e15 or more or
// under 1e-4, switches to a mantissa with E and an unsigned, unpadded exponent. With '.' as the
// separator, 1e-5 gives "1E-5" and 1.5e20 gives "1.5E20", while 0.0001 stays plain.
QString floatToStr(double v, const FormatSettings& fs)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    Decimal d = toDecimal(v, 15);
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString out = d.neg ? QStringLiteral("-") : QString();
    if (d.exp > 15 || d.exp < -3) {
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1) {
            out += fs.decimalSeparator;
            out += QString::fromLatin1(d.digits.mid(1));
        }
        out += QLatin1Char('E') + QString::number(d.exp - 1);
        return out;
    }
    QString ip, fp;
    splitDecimal(d, &ip, &fp);
    out += ip;
    if (!fp.isEmpty())
        out += fs.decimalSeparator + fp;
    return out;
}

// Takes the magnitude in unsigned arithmetic, so the most negative raw value can be negated too.
// The fraction is padded to four digits and its trailing zeros removed: raw -125000 gives "-12,5"
// with ',', and raw 5 gives "0.0005" with '.'.
QString currToStr(int64_t raw, const FormatSettings& fs)
{
    const bool neg = raw < 0;
    const uint64_t a = neg ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QString out = neg ? QStringLiteral("-") : QString();
    out += QString::number(a / kCurrencyScale);
    QString frac = QString::number(a % kCurrencyScale).rightJustified(4, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        out += fs.decimalSeparator + frac;
    return out;
}

// Clamps decimals to 0..18, rounds half away from zero on the 15-digit decimal, and pads the
// fraction to exactly that many digits: 1234.567 with 2 decimals and grouping gives "1,234.57".
// The minus is dropped when rounding leaves no digits, so -0.004 with 2 decimals gives "0.00".
QString fixedText(double v, int decimals, bool thousands, const FormatSettings& fs)
{
    if (std::isnan(v) || std::isinf(v))
        return floatToStr(v, fs);
    decimals = std::clamp(decimals, 0, 18);
    Decimal d = toDecimal(v, 15);
    roundDecimal(d, decimals);
    QString ip, fp;
    splitDecimal(d, &ip, &fp);
    fp = fp.leftJustified(decimals, QLatin1Char('0'));
    QString out = (d.neg && !d.digits.isEmpty()) ? QStringLiteral("-") : QString();
    out += thousands ? group(ip, fs.thousandSeparator) : ip;
    if (decimals > 0)
        out += fs.decimalSeparator + fp;
    return out;
}

// Always shows precision significant digits, padding with zeros, and a signed exponent padded to
// expDigits. 1234.5 with precision 3 and 2 exponent digits gives "1.23E+03", and zero gives
// "0.00E+00".
QString exponentText(double v, int precision, int expDigits, const FormatSettings& fs)
{
    precision = std::clamp(precision, 1, 18);
    Decimal d = toDecimal(v, precision);
    QString out = d.neg ? QStringLiteral("-") : QString();
    QByteArray digits = d.digits.isEmpty() ? QByteArray("0") : d.digits;
    while (digits.size() < precision)
        digits.append('0');
    out += QLatin1Char(digits[0]);
    if (precision > 1)
        out += fs.decimalSeparator + QString::fromLatin1(digits.mid(1));
    const int e = d.digits.isEmpty() ? 0 : d.exp - 1;
    out += QStringLiteral("E") + QLatin1Char(e < 0 ? '-' : '+') + QString::number(std::abs(e)).rightJustified(expDigits, QLatin1Char('0'));
    return out;
}

// Formats the magnitude with grouping, then places currencyString by currencyFormat (0 to 3, with
// larger values acting as 3). When negative it uses negCurrFormat instead, where 0, 1, 5 and 9
// have their own layouts and any other value takes the last one. A value that rounds to the zero
// text counts as positive; "$" with negCurrFormat 0 and -5 at 2 decimals gives "($5.00)".
QString currencyText(double v, int decimals, const FormatSettings& fs)
{
    const QString num = fixedText(std::fabs(v), decimals, true, fs);
    const QString& c = fs.currencyString;
    const bool neg = v < 0 && num != fixedText(0, decimals, true, fs);
    if (!neg) {
        switch (fs.currencyFormat) {
        case 0: return c + num;
        case 1: return num + c;
        case 2: return c + QLatin1Char(' ') + num;
        default: return num + QLatin1Char(' ') + c;
        }
    }
    switch (fs.negCurrFormat) {
    case 0: return QLatin1Char('(') + c + num + QLatin1Char(')');
    case 1: return QLatin1Char('-') + c + num;
    case 5: return QLatin1Char('-') + num + c;
    case 9: return QLatin1Char('-') + c + QLatin1Char(' ') + num;
    default: return QLatin1Char('-') + num + QLatin1Char(' ') + c;
    }
}

// FormatFloat: sections "pos;neg;zero", placeholders 0 and #, "." and ",", E+/E-,
// quoted literals. Literals before the first placeholder and after the last one
// are kept in place.
QString formatFloat(const QString& format, double v, const FormatSettings& fs)
{
    if (format.isEmpty())
        return floatToStr(v, fs);
    // Splits on ';' outside quotes; the quote characters stay in the section for the scan below.
    QStringList sections;
    {
        QString cur;
        QChar quote;
        for (QChar c : format) {
            if (!quote.isNull()) {
                cur += c;
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
                cur += c;
            } else if (c == QLatin1Char(';')) {
                sections << cur;
                cur.clear();
            } else {
                cur += c;
            }
        }
        sections << cur;
    }
    // A negative value takes the second section if it is present and non-empty; that section
    // supplies its own sign, so no minus is added. Zero takes the third section. "0.00;(0.00)"
    // with -5 gives "(5.00)".
    QString sec = sections[0];
    bool addMinus = v < 0;
    if (v < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        sec = sections[1];
        addMinus = false;
    } else if (v == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        sec = sections[2];
    }

    // Scan the section.
    QString prefix, suffix;
    int intZeros = 0, fracMin = 0, fracMax = 0, expDigits = 0;
    bool thousands = false, sawPoint = false, sawPlaceholder = false, sci = false, expPlus = false;
    // firstZeroInt is the 1-based index of the first '0' among the integer placeholders, and every
    // placeholder from there on is a forced digit. "#00.#" has 3 placeholders with the first zero
    // at 2, so intZeros is 2 and 5 prints as "05".
    int firstZeroInt = -1, intPlaceholders = 0;
    // lit collects literals into prefix until the first placeholder or point, then into suffix.
    // Each placeholder clears suffix, so literals between placeholders are dropped.
    QString* lit = &prefix;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = sec.indexOf(c, i + 1);
            const QString text = sec.mid(i + 1, end < 0 ? -1 : end - i - 1);
            *lit += text;
            i = end < 0 ? sec.size() : end;
            continue;
        }
        if (sci) {
            *lit += c;
            continue;
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            sawPlaceholder = true;
            lit = &suffix;
            suffix.clear();
            if (!sawPoint) {
                ++intPlaceholders;
                if (c == QLatin1Char('0') && firstZeroInt < 0)
                    firstZeroInt = intPlaceholders;
            } else {
                ++fracMax;
                // fracMin ends at the last '0' in the fraction, while fracMax counts all fraction
                // placeholders: "0.0#" gives 1 and 2.
                if (c == QLatin1Char('0'))
                    fracMin = fracMax;
            }
        } else if (c == QLatin1Char('.') && !sawPoint) {
            sawPoint = true;
            lit = &suffix;
        } else if (c == QLatin1Char(',')) {
            // A comma anywhere turns on grouping; its position has no other effect.
            thousands = true;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && sawPlaceholder && i + 1 < sec.size()
                   && (sec[i + 1] == QLatin1Char('+') || sec[i + 1] == QLatin1Char('-'))) {
            // E counts only after a placeholder and when a sign follows it. The zeros after the
            // sign set the minimum exponent width, and all remaining characters become suffix
            // literals.
            sci = true;
            expPlus = sec[i + 1] == QLatin1Char('+');
            int j = i + 2;
            while (j < sec.size() && sec[j] == QLatin1Char('0')) {
                ++expDigits;
                ++j;
            }
            i = j - 1;
            suffix.clear();
            lit = &suffix;
        } else {
            *lit += c;
        }
    }
    if (firstZeroInt > 0)
        intZeros = intPlaceholders - firstZeroInt + 1;
    if (!sawPlaceholder)
        return sec; // a section of literals only

    const double a = std::fabs(v);
    QString body;
    if (sci) {
        // Precision is max(1, integer placeholders) plus fracMax digits, but the mantissa always
        // has one integer digit. "0.00E+00" with 1234.5 gives precision 3, digits "123" and e 3,
        // producing "1.23E+03".
        Decimal d = toDecimal(a, std::max(1, std::max(1, intPlaceholders) + fracMax));
        const int e = d.digits.isEmpty() ? 0 : d.exp - 1;
        QByteArray digits = d.digits.isEmpty() ? QByteArray("0") : d.digits;
        QString mant = QString(QLatin1Char(digits[0]));
        QString fr = QString::fromLatin1(digits.mid(1)).left(fracMax);
        while (fr.size() > fracMin && fr.endsWith(QLatin1Char('0')))
            fr.chop(1);
        fr = fr.leftJustified(fracMin, QLatin1Char('0'));
        body = mant + (fr.isEmpty() ? QString() : fs.decimalSeparator + fr);
        body += QLatin1Char('E');
        if (e < 0)
            body += QLatin1Char('-');
        else if (expPlus)
            body += QLatin1Char('+');
        body += QString::number(std::abs(e)).rightJustified(expDigits, QLatin1Char('0'));
    } else {
        Decimal d = toDecimal(a, 15);
        roundDecimal(d, fracMax);
        QString ip, fp;
        splitDecimal(d, &ip, &fp);
        fp = fp.left(fracMax);
        while (fp.size() > fracMin && fp.endsWith(QLatin1Char('0')))
            fp.chop(1);
        fp = fp.leftJustified(fracMin, QLatin1Char('0'));
        // With no forced integer digit, a zero integer part disappears: "#.##" with 0.5 gives
        // ".5".
        if (ip == QLatin1String("0") && intZeros == 0)
            ip.clear();
        ip = ip.rightJustified(intZeros, QLatin1Char('0'));
        if (thousands)
            ip = group(ip, fs.thousandSeparator);
        body = ip + (fp.isEmpty() ? QString() : fs.decimalSeparator + fp);
        if (d.digits.isEmpty())
            addMinus = false; // "-0,00" is never shown
    }
    // The minus goes after the prefix literals, so "$0.00" with -3 gives "$-3.00".
    return prefix + (addMinus ? QStringLiteral("-") : QString()) + body + suffix;
}

} // namespace velmora::script
