/*
 * Implements Delphi-style text formatting for scripts, plus the FormatSettings object they format
 * with. formatText walks the format string and expands each % specification against an argument
 * list, which arrayArgs builds from the script's array argument. registerFormatLibrary registers
 * Format and its float variants, all formatting with the runtime's rt.fs. It then calls
 * registerFormatSettings, which exposes the fields of rt.fs as properties of one shared object
 * that scripts can read and change.
 */
#include "script/convert.h"
#include "script/errors.h"
#include "script/library.h"
#include "script/object.h"
#include "script/runtime.h"

#include <cmath>

namespace velmora::script {

QString formatText(const QString& fmt, const std::vector<Value>& args, const FormatSettings& fs)
{
    QString out;
    // next is the argument cursor. An explicit "index:" moves it, and later specifications
    // continue from there: "%1:s %s" with args [a, b, c] gives "b c".
    size_t next = 0;
    // Every invalid specification or missing argument raises the same EConvertError, quoting the
    // whole format string.
    auto bad = [&]() {
        raise(QStringLiteral("EConvertError"), QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
    };
    int i = 0;
    const int n = fmt.size();
    while (i < n) {
        const QChar c = fmt[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        // "%%" emits a literal percent sign and consumes no argument.
        if (i < n && fmt[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // Reads a width or precision. A '*' takes it from the next argument, consuming it.
        // Otherwise it reads a run of digits, and returns false with value untouched when there is
        // none.
        auto number = [&](int* value) -> bool {
            if (i < n && fmt[i] == QLatin1Char('*')) {
                ++i;
                if (next >= args.size())
                    bad();
                *value = int(toInt(args[next++], fs));
                return true;
            }
            const int start = i;
            while (i < n && fmt[i].isDigit())
                ++i;
            if (i == start)
                return false;
            *value = fmt.mid(start, i - start).toInt();
            return true;
        };
        int first = -1;
        bool left = false;
        int width = -1, prec = -1;
        // [index:][-][width][.prec]type
        {
            // j looks ahead so that digits are treated as an index only when a ':' follows. In
            // "%10d" the scan stops at 'd' and 10 stays the width; in "%2:d" the index is 2.
            int j = i;
            while (j < n && fmt[j].isDigit())
                ++j;
            if (j > i && j < n && fmt[j] == QLatin1Char(':')) {
                first = fmt.mid(i, j - i).toInt();
                next = size_t(first);
                i = j + 1;
            }
        }
        if (i < n && fmt[i] == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        number(&width);
        if (i < n && fmt[i] == QLatin1Char('.')) {
            ++i;
            // A '.' with no digits means precision 0, so "%.f" prints no decimals.
            if (!number(&prec))
                prec = 0;
        }
        if (i >= n)
            bad();
        const QChar type = fmt[i++].toLower();
        if (next >= args.size())
            bad();
        const Value& a = args[next++].deref();
        QString s;
        switch (type.unicode()) {
        case 'd':
        case 'u': {
            // d and u accept Int, Bool, String and Unassigned values; any other kind raises.
            if (a.t != VT::Int && a.t != VT::Bool && !(a.t == VT::String || a.t == VT::Unassigned))
                bad();
            int64_t v = toInt(a, fs);
            if (type == QLatin1Char('u') && v < 0)
                v = int64_t(uint32_t(v));
            s = QString::number(v < 0 ? -v : v);
            // The precision zero-pads the digits only, and the sign is added afterwards. For
            // example, -42 with "%.5d" gives "-00042".
            if (prec > 0)
                s = s.rightJustified(prec, QLatin1Char('0'));
            if (v < 0)
                s.prepend(QLatin1Char('-'));
            break;
        }
        case 'x': {
            if (a.t != VT::Int)
                bad();
            // The value is cast to quint64, so a negative Int prints as 16 hex digits. Hex letters
            // are uppercase.
            s = QString::number(quint64(a.i), 16).toUpper();
            if (prec > 0)
                s = s.rightJustified(prec, QLatin1Char('0'));
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (!a.isNumeric() && a.t != VT::String && a.t != VT::Unassigned)
                bad();
            const double v = toDouble(a, fs);
            switch (type.unicode()) {
            // Defaults when no precision is given: 15 digits for e, 2 decimals for f and n, and
            // the settings' currency decimals for m. f and n differ only in the flag passed to
            // fixedText.
            case 'e': s = exponentText(v, prec < 0 ? 15 : prec, 3, fs); break;
            case 'f': s = fixedText(v, prec < 0 ? 2 : prec, false, fs); break;
            case 'n': s = fixedText(v, prec < 0 ? 2 : prec, true, fs); break;
            case 'm': s = currencyText(v, prec < 0 ? fs.currencyDecimals : prec, fs); break;
            default: {
                // The precision is clamped to 1..18. At 15 or more, floatToStr is used. Below
                // that, printf %G gives p significant digits and switches to exponent form when
                // the exponent reaches p: 1234.5678 with "%.3g" gives "1.23E+03".
                const int p = prec < 0 ? 15 : std::clamp(prec, 1, 18);
                if (p >= 15)
                    s = floatToStr(v, fs);
                else {
                    // General format with p significant digits.
                    char buf[64];
                    std::snprintf(buf, sizeof buf, "%.*G", p, v);
                    s = QString::fromLatin1(buf);
                    s.replace(QLatin1Char('.'), fs.decimalSeparator);
                }
                break;
            }
            }
            break;
        }
        case 's': {
            s = varToStr(a, fs);
            // The precision truncates the string: "%.3s" on "abcdef" gives "abc".
            if (prec >= 0)
                s = s.left(prec);
            break;
        }
        case 'p': s = QString::number(quintptr(a.p), 16).toUpper().rightJustified(8, QLatin1Char('0')); break;
        default: bad();
        }
        // The width pads with spaces but never truncates. With '-' the padding goes on the right:
        // "%-5d" on 42 gives "42   ".
        if (width > s.size())
            s = left ? s.leftJustified(width, QLatin1Char(' ')) : s.rightJustified(width, QLatin1Char(' '));
        out += s;
    }
    return out;
}

// Turns the Args argument into a list. A filled array gives its items. An array without storage,
// an Empty value or a Null value gives no arguments. Any other single value is one argument, so
// Format('%d', 5) works without brackets.
static std::vector<Value> arrayArgs(const Value& v)
{
    const Value& d = v.deref();
    if (d.t == VT::Array && d.h)
        return d.as<ArrayObj>()->items;
    if (d.t == VT::Array || d.isEmptyOrNull())
        return {};
    return {d};
}

void registerFormatLibrary(Environment& env)
{
    env.addFunction(QStringLiteral("function Format(const Fmt: string; const Args: array of const): string"),
                    [](Runtime& rt, Value* a, int) { return Value::string(formatText(a[0].str(), arrayArgs(a[1]), rt.fs)); });
    env.addFunction(QStringLiteral("function FormatFloat(const Fmt: string; Value: Double): string"),
                    [](Runtime& rt, Value* a, int) { return Value::string(formatFloat(a[0].str(), a[1].d, rt.fs)); });
    env.addFunction(QStringLiteral("function FormatCurr(const Fmt: string; Value: Currency): string"),
                    [](Runtime& rt, Value* a, int) {
                        return Value::string(formatFloat(a[0].str(), currencyToDouble(a[1].i), rt.fs));
                    });
    // ffGeneral 0, ffExponent 1, ffFixed 2, ffNumber 3, ffCurrency 4
    env.addFunction(QStringLiteral("function FloatToStrF(Value: Double; Fmt, Precision, Digits: Integer): string"),
                    [](Runtime& rt, Value* a, int) {
                        const double v = a[0].d;
                        const int prec = int(a[2].i), digits = int(a[3].i);
                        // The Fmt values match the ff constants registered below. Exponent format
                        // clamps Digits to 0..4. Fixed, number and currency formats use Digits as
                        // the number of decimals. General format, and any unknown Fmt, uses
                        // Precision the way 'g' does in formatText.
                        switch (a[1].i) {
                        case 1: return Value::string(exponentText(v, prec, std::clamp(digits, 0, 4), rt.fs));
                        case 2: return Value::string(fixedText(v, digits, false, rt.fs));
                        case 3: return Value::string(fixedText(v, digits, true, rt.fs));
                        case 4: return Value::string(currencyText(v, digits, rt.fs));
                        default: {
                            if (prec >= 15)
                                return Value::string(floatToStr(v, rt.fs));
                            char buf[64];
                            std::snprintf(buf, sizeof buf, "%.*G", std::clamp(prec, 1, 18), v);
                            QString s = QString::fromLatin1(buf);
                            s.replace(QLatin1Char('.'), rt.fs.decimalSeparator);
                            return Value::string(s);
                        }
                        }
                    });
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, int>>{
             {"ffGeneral", 0}, {"ffExponent", 1}, {"ffFixed", 2}, {"ffNumber", 3}, {"ffCurrency", 4}})
        env.addConstant(QString::fromLatin1(name), Value::integer(value), &builtinTypes().integer);
    registerFormatSettings(env);
}

// FormatSettings.DecimalSeparator and the older bare DecimalSeparator: both read
// and write the running interpreter's own settings, so one script's choice never
// reaches another. The class has no parent: the shared object cannot be freed.
void registerFormatSettings(Environment& env)
{
    ClassInfo& cls = env.addClass(QStringLiteral("TFormatSettings"), QString());
    // Each helper binds a pointer-to-member, so one getter and setter pair serves every field of
    // its type. Setters convert the assigned value with toChar, toStr or toInt.
    auto character = [&cls](const char* name, QChar FormatSettings::*field) {
        cls.property(
            QString::fromLatin1(name),
            [field](Runtime& rt, ObjectBase*, const Value*, int) { return Value::character((rt.fs.*field).unicode()); },
            [field](Runtime& rt, ObjectBase*, const Value*, int, const Value& v) { rt.fs.*field = QChar(toChar(v, rt.fs)); });
    };
    auto text = [&cls](const char* name, QString FormatSettings::*field) {
        cls.property(
            QString::fromLatin1(name), [field](Runtime& rt, ObjectBase*, const Value*, int) { return Value::string(rt.fs.*field); },
            [field](Runtime& rt, ObjectBase*, const Value*, int, const Value& v) { rt.fs.*field = toStr(v, rt.fs); });
    };
    auto number = [&cls](const char* name, int FormatSettings::*field) {
        cls.property(
            QString::fromLatin1(name), [field](Runtime& rt, ObjectBase*, const Value*, int) { return Value::integer(rt.fs.*field); },
            [field](Runtime& rt, ObjectBase*, const Value*, int, const Value& v) { rt.fs.*field = int(toInt(v, rt.fs)); });
    };
    // Month and day names, indexed from 1.
    auto names = [&cls](const char* name, QStringList FormatSettings::*field) {
        // One lookup serves both the getter and the setter by returning a reference into rt.fs.
        // Indexes run from 1, so LongMonthNames[1] is list[0]. An index outside 1..size raises
        // ERangeError.
        auto slot = [field](Runtime& rt, const Value* idx) -> QString& {
            QStringList& list = rt.fs.*field;
            const int64_t i = toInt(idx[0], rt.fs);
            if (i < 1 || i > list.size())
                raise(QStringLiteral("ERangeError"), QStringLiteral("Range check error"));
            return list[int(i - 1)];
        };
        cls.property(
            QString::fromLatin1(name), [slot](Runtime& rt, ObjectBase*, const Value* idx, int) { return Value::string(slot(rt, idx)); },
            [slot](Runtime& rt, ObjectBase*, const Value* idx, int, const Value& v) { slot(rt, idx) = toStr(v, rt.fs); }, 1);
    };
    character("DecimalSeparator", &FormatSettings::decimalSeparator);
    character("ThousandSeparator", &FormatSettings::thousandSeparator);
    character("DateSeparator", &FormatSettings::dateSeparator);
    character("TimeSeparator", &FormatSettings::timeSeparator);
    text("ShortDateFormat", &FormatSettings::shortDateFormat);
    text("LongDateFormat", &FormatSettings::longDateFormat);
    text("ShortTimeFormat", &FormatSettings::shortTimeFormat);
    text("LongTimeFormat", &FormatSettings::longTimeFormat);
    text("TimeAMString", &FormatSettings::timeAMString);
    text("TimePMString", &FormatSettings::timePMString);
    text("CurrencyString", &FormatSettings::currencyString);
    number("CurrencyFormat", &FormatSettings::currencyFormat);
    number("NegCurrFormat", &FormatSettings::negCurrFormat);
    number("CurrencyDecimals", &FormatSettings::currencyDecimals);
    names("ShortMonthNames", &FormatSettings::shortMonthNames);
    names("LongMonthNames", &FormatSettings::longMonthNames);
    names("ShortDayNames", &FormatSettings::shortDayNames);
    names("LongDayNames", &FormatSettings::longDayNames);
    // A single object serves every host. Registering it as implicit lets the resolver's last
    // fallback in lookup turn a bare property name such as DecimalSeparator into a Member of this
    // object.
    env.addObject(QStringLiteral("FormatSettings"), Value::heap(VT::Object, new ObjectBase(&cls)), &cls);
    env.addImplicitObject(QStringLiteral("FormatSettings"));
}

} // namespace velmora::script
