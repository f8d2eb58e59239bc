#include "script/write_text.h"

#include "script/errors.h"
#include "script/object.h"
#include "script/types.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>

namespace velmora::script {

namespace {

// Decimal digits of a magnitude: value = d[0].d[1]d[2]... × 10^exponent.
struct Digits {
    QByteArray d;
    int exponent = 0;
};

// The 17 significant digits of a Double (enough to give it back exactly).
Digits doubleDigits(double magnitude)
{
    Digits out;
    if (magnitude == 0) {
        out.d = "0";
        return out;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.16e", magnitude);
    const QByteArray s(buf);
    const int e = s.indexOf('e');
    out.d = s.left(1) + s.mid(2, e - 2);
    out.exponent = s.mid(e + 1).toInt();
    return out;
}

// Keeps the first `keep` digits, rounding half up on the next one. A run of 9s
// ending the digits of a Double stands for the decimal the program wrote (2.675
// is 2.67499999999999982... and still rounds to 2.68), as Pascal's Write has it.
void roundDigits(Digits& x, int keep)
{
    const int n = int(x.d.size());
    if (keep >= n)
        return;
    if (keep < 0) {
        x.d = "0";
        x.exponent = 0;
        return;
    }
    char round = x.d[keep];
    if (round == '4' && keep < n - 3 && x.d[n - 2] >= '8') {
        int i = n - 3;
        while (i > keep && x.d[i] == '9')
            --i;
        if (i == keep)
            round = '9';
    }
    x.d.truncate(keep);
    if (round < '5')
        return;
    int i = keep - 1;
    while (i >= 0 && x.d[i] == '9')
        x.d[i--] = '0';
    if (i >= 0) {
        ++x.d[i];
    } else { // 99.5 -> 100: one digit more before the point
        x.d.prepend('1');
        x.d.truncate(std::max(keep, 1));
        ++x.exponent;
    }
}

QString exponentText(bool negative, Digits x, int fraction, int expDigits)
{
    roundDigits(x, fraction + 1);
    QByteArray d = x.d;
    if (d == "0")
        x.exponent = 0;
    while (d.size() < fraction + 1)
        d.append('0');
    return (negative ? QStringLiteral("-") : QStringLiteral(" ")) + QLatin1Char(d[0]) + QLatin1Char('.')
         + QString::fromLatin1(d.mid(1)) + QLatin1Char('E') + (x.exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
         + QString::number(std::abs(x.exponent)).rightJustified(expDigits, QLatin1Char('0'));
}

QString fixedText(bool negative, Digits x, int decimals)
{
    const bool zero = x.d == "0";
    if (!zero)
        roundDigits(x, x.exponent + 1 + decimals);
    QByteArray whole, fraction;
    const int before = x.d == "0" ? 0 : x.exponent + 1; // digits before the point
    for (int i = 0; i < before; ++i)
        whole.append(i < x.d.size() ? x.d[i] : '0');
    if (whole.isEmpty())
        whole = "0";
    for (int i = 0; i < decimals; ++i) {
        const int at = before + i;
        fraction.append(at >= 0 && at < x.d.size() && x.d != "0" ? x.d[at] : '0');
    }
    QString out = (negative ? QStringLiteral("-") : QString()) + QString::fromLatin1(whole);
    if (decimals > 0)
        out += QLatin1Char('.') + QString::fromLatin1(fraction);
    return out;
}

QString doubleText(double v, int width, int decimals)
{
    if (std::isnan(v))
        return QStringLiteral("Nan");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-Inf") : QStringLiteral("+Inf");
    const bool negative = std::signbit(v);
    const Digits x = doubleDigits(std::fabs(v));
    if (decimals >= 0) {
        decimals = std::min(decimals, 250);
        if (x.exponent + decimals < 250) // too long for a fixed text: exponent form
            return fixedText(negative, x, decimals);
    }
    // " d.dddE+xxx": 16 decimals, or as many as the width leaves (at least 1).
    const int fraction = width >= 0 ? std::clamp(width - 8, 1, 16) : 16;
    return exponentText(negative && v != 0, x, fraction, 3);
}

// A Currency from its exact scaled value: with decimals, fixed and rounded half
// away from zero; without, " d.dddE+xx" with as many digits as the width leaves
// (18 when no width is given), all of them exact.
QString currencyText(int64_t raw, int width, int decimals)
{
    const bool negative = raw < 0;
    const uint64_t mag = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    Digits x;
    x.d = QByteArray::number(mag);
    x.exponent = mag == 0 ? 0 : int(x.d.size()) - 1 - 4;
    if (decimals >= 0) {
        // Exact: no run of 9s to read as a rounded decimal.
        const int kept = std::min(decimals, 4);
        uint64_t div = 1;
        for (int i = kept; i < 4; ++i)
            div *= 10;
        uint64_t units = mag / div;
        if (div > 1 && (mag % div) * 2 >= div)
            ++units;
        QString digits = QString::number(units).rightJustified(kept + 1, QLatin1Char('0'));
        const QString sign = negative ? QStringLiteral("-") : QString();
        if (kept == 0)
            return sign + digits;
        const QString whole = digits.left(digits.size() - kept);
        return sign + whole + QLatin1Char('.') + digits.mid(whole.size()) + QString(decimals - kept, QLatin1Char('0'));
    }
    const int fraction = width >= 0 ? std::max(1, width - 7) : 18;
    if (x.d.size() > fraction + 2) { // half away from zero on the exact digits
        const bool up = x.d[fraction + 1] >= '5';
        x.d.truncate(fraction + 2); // too short for 9s to be read as a decimal
        x.d[fraction + 1] = up ? '5' : '0';
    }
    return exponentText(negative, x, fraction, 2);
}

} // namespace

QString writeText(const Value& in, int width, int decimals)
{
    const Value& v = in.deref();
    QString s;
    switch (v.t) {
    case VT::Int: s = QString::number(v.i); break;
    case VT::Double:
    case VT::Date: s = doubleText(v.d, width, decimals); break;
    case VT::Currency: s = currencyText(v.i, width, decimals); break;
    case VT::Bool: s = v.b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
    case VT::Char: s = QString(QChar(char16_t(v.i))); break;
    case VT::String: s = v.str(); break;
    case VT::Unassigned:
    case VT::Null: break;
    case VT::Object: s = v.h ? static_cast<ObjectBase*>(v.h)->className() : QStringLiteral("nil"); break;
    case VT::Array:
        if (isCharArray(v)) { // every character, the #0 of the unused ones included
            s = charArrayText(v);
            break;
        }
        raise(QStringLiteral("EScriptError"), QStringLiteral("Value cannot be written"));
    default: raise(QStringLiteral("EScriptError"), QStringLiteral("Value cannot be written"));
    }
    if (width > 0 && s.size() < width)
        s = s.rightJustified(width, QLatin1Char(' '));
    return s;
}

} // namespace velmora::script
