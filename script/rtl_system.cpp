// Strings, numbers, ordinals, variants and files of the runtime library.

#include "script/convert.h"
#include "script/errors.h"
#include "script/library.h"
#include "script/object.h"
#include "script/ops.h"
#include "script/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <limits>

namespace velmora::script {

namespace {

// Short accessor for the builtin type table; the registrations below pass the addresses of its
// entries as the declared types of constants and set elements.
const BuiltinTypes& T() { return builtinTypes(); }

// S, I, B and D wrap a QString, a 64-bit integer, a bool and a double into script Values, so each
// handler can return its result in one expression.
Value S(QString s) { return Value::string(std::move(s)); }
Value I(int64_t v) { return Value::integer(v); }
Value B(bool v) { return Value::boolean(v); }
Value D(double v) { return Value::real(v); }

// Converts any value to its text form with rt.fs. Handlers that take Variant arguments use it so
// that numbers and characters are measured or edited as text.
QString str(Runtime& rt, const Value& v) { return toStr(v, rt.fs); }

// Trims characters up to the space, as Delphi's Trim does.
bool blank(QChar c) { return c.unicode() <= 32; }

// Upper-cases only the ASCII letters a to z by moving each code down by 32, leaving accented and
// other non-ASCII letters unchanged. UpperCase, UpCase and CompareText rely on this, while
// AnsiUpperCase uses Qt's Unicode mapping instead.
QString asciiUpper(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

// Mirror of asciiUpper: only A to Z are moved up by 32, so 'ÄB' becomes 'Äb'.
QString asciiLower(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}

// Collapses any compare result to -1, 0 or 1, because QString::compare and localeAwareCompare may
// return any negative or positive number; for example, sign(-7) is -1.
int sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Windows paths in scripts: both separators count.
int lastSep(const QString& p)
{
    // Returns the index of the rightmost '/', backslash or ':', or -1 when none occurs. For
    // 'C:\dir\a.txt' the result is 6, so the name starts at 7.
    return std::max(p.lastIndexOf(QLatin1Char('/')), std::max(p.lastIndexOf(QLatin1Char('\\')), p.lastIndexOf(QLatin1Char(':'))));
}

// Shared by Succ and Pred with a step of +1 or -1. It reads through any reference, so a var
// argument's current value is used, and it returns a new value rather than changing the argument.
Value succPred(Runtime& rt, const Value& in, int64_t step)
{
    const Value& v = in.deref();
    switch (v.t) {
    // Character codes are cut to 16 bits by the char16_t cast, so Succ of code 65535 wraps to 0.
    case VT::Char: return Value::character(char16_t(v.i + step));
    // Booleans are shifted as 0 or 1, and the result is true when the shifted ordinal is nonzero,
    // so Succ(False) is True and Pred(True) is False.
    case VT::Bool: return Value::boolean((v.b ? 1 : 0) + step != 0);
    // Every other type, including reals and strings, is first converted with toInt, so the result
    // is a plain integer whatever the input type was.
    default: return Value::integer(toInt(v, rt.fs) + step);
    }
}

// Adds n in place to the cell the argument refers to, which is how Inc and Dec change the caller's
// variable; Dec passes a negated count.
void incBy(Runtime& rt, Value* cell, int64_t n)
{
    Value& v = cell->deref();
    switch (v.t) {
    case VT::Char: v = Value::character(char16_t(v.i + n)); break;
    // Reals stay reals: Inc on 1.5 gives 2.5.
    case VT::Double: v = Value::real(v.d + double(n)); break;
    // Currency is held as a scaled integer, so n whole units are added as n times kCurrencyScale
    // raw units.
    case VT::Currency: v = Value::currencyRaw(v.i + n * kCurrencyScale); break;
    // The sum is formed in unsigned arithmetic, so an overflow wraps around to the negative end
    // instead of being undefined signed overflow.
    case VT::Int: v.i = int64_t(uint64_t(v.i) + uint64_t(n)); break;
    // Any other type goes through the general addition operator, so the result type follows
    // opAdd's rules.
    default: v = opAdd(v, Value::integer(n), rt.fs); break;
    }
}

} // namespace

// Registers every constant, type and native routine of this part of the runtime library in env.
// Each routine is declared by a Pascal-style header text that add hands to the environment. Each
// handler reads its parameters by position from a, in header order, including the parameters that
// have defaults.
void registerSystemLibrary(Environment& env)
{
    // Turns the UTF-8 header text into a QString and passes it, with the handler, to
    // env.addFunction.
    auto add = [&](const char* decl, NativeFn fn) { env.addFunction(QString::fromUtf8(decl), std::move(fn)); };

    // ---- constants ----
    env.addConstant(QStringLiteral("True"), B(true), &T().boolean);
    env.addConstant(QStringLiteral("False"), B(false), &T().boolean);
    env.addConstant(QStringLiteral("Null"), Value::null(), &T().variant);
    env.addConstant(QStringLiteral("Unassigned"), Value(), &T().variant);
    // MaxInt and MaxLongInt are both 2^31 - 1, the largest 32-bit signed value, although script
    // integers are held in 64 bits.
    env.addConstant(QStringLiteral("MaxInt"), I(2147483647), &T().integer);
    env.addConstant(QStringLiteral("MaxLongInt"), I(2147483647), &T().integer);
    env.addConstant(QStringLiteral("EmptyStr"), S(QString()), &T().string);
    // sLineBreak and CRLF are both the carriage return plus line feed pair, the same break that
    // AdjustLineBreaks produces.
    env.addConstant(QStringLiteral("sLineBreak"), S(QStringLiteral("\r\n")), &T().string);
    env.addConstant(QStringLiteral("CRLF"), S(QStringLiteral("\r\n")), &T().string);
    env.addConstant(QStringLiteral("PathDelim"), Value::character('\\'), &T().character);
    // These two values are the bit positions StringReplace tests in a flag set: 0 asks for all
    // matches and 1 for case-insensitive matching.
    env.addConstant(QStringLiteral("rfReplaceAll"), I(0), &T().integer);
    env.addConstant(QStringLiteral("rfIgnoreCase"), I(1), &T().integer);
    const char* varNames[] = {"varEmpty", "varNull", "varSmallint", "varInteger", "varSingle", "varDouble",
                              "varCurrency", "varDate", "varOleStr"};
    // The nine names get the consecutive codes 0 to 8 from their position in varNames, so the loop
    // bound must equal the array's length. The codes after these are not consecutive and are added
    // one by one.
    for (int i = 0; i < 9; ++i)
        env.addConstant(QString::fromLatin1(varNames[i]), I(i), &T().integer);
    env.addConstant(QStringLiteral("varBoolean"), I(11), &T().integer);
    env.addConstant(QStringLiteral("varVariant"), I(12), &T().integer);
    env.addConstant(QStringLiteral("varByte"), I(17), &T().integer);
    env.addConstant(QStringLiteral("varInt64"), I(20), &T().integer);
    env.addConstant(QStringLiteral("varString"), I(256), &T().integer);
    env.addConstant(QStringLiteral("varUString"), I(258), &T().integer);
    // varArray is a flag bit; VarType combines it with varVariant, 0x2000 + 12 = 0x200C, to report
    // arrays.
    env.addConstant(QStringLiteral("varArray"), I(0x2000), &T().integer);

    // Declares TSysCharSet as a set whose elements are characters; it is the type of CharInSet's
    // second parameter.
    Type charSet;
    charSet.kind = TK::Set;
    charSet.elem = &T().character;
    env.addType(QStringLiteral("TSysCharSet"), charSet);

    // ---- integers and texts ----
    add("function IntToStr(Value: Int64): string", [](Runtime&, Value* a, int) { return S(QString::number(a[0].i)); });
    // The value is formatted as unsigned, so a negative number prints as its 64-bit two's
    // complement; for example, -1 gives sixteen F digits. Digits is clamped to 0..32 and only pads
    // with zeros, never cuts: IntToHex(255, 4) is '00FF' and IntToHex(4095, 1) is 'FFF'.
    add("function IntToHex(Value: Int64; Digits: Integer = 1): string", [](Runtime&, Value* a, int) {
        return S(QString::number(quint64(a[0].i), 16).toUpper().rightJustified(int(std::clamp<int64_t>(a[1].i, 0, 32)), QLatin1Char('0')));
    });
    // Shared by StrToInt and StrToInt64, so both accept whatever range strToInt parses. A failure
    // raises a convert error that quotes the input text.
    auto strToIntFn = [](Runtime&, Value* a, int) {
        int64_t v;
        if (!strToInt(a[0].str(), &v))
            raiseConvert(QStringLiteral("'%1' is not a valid integer value").arg(a[0].str()));
        return I(v);
    };
    add("function StrToInt(const S: string): Integer", strToIntFn);
    add("function StrToInt64(const S: string): Int64", strToIntFn);
    // Also shared by both Def variants; the default is returned whenever strToInt rejects the
    // text.
    auto strToIntDefFn = [](Runtime&, Value* a, int) {
        int64_t v;
        return I(strToInt(a[0].str(), &v) ? v : a[1].i);
    };
    add("function StrToIntDef(const S: string; Default: Int64): Int64", strToIntDefFn);
    add("function StrToInt64Def(const S: string; Default: Int64): Int64", strToIntDefFn);
    // The out parameter is written through deref, so the caller's variable changes only on
    // success. On failure it keeps its old value and False is returned.
    add("function TryStrToInt(const S: string; out Value: Variant): Boolean", [](Runtime&, Value* a, int) {
        int64_t v;
        if (!strToInt(a[0].str(), &v))
            return B(false);
        a[1].deref() = I(v);
        return B(true);
    });
    add("function FloatToStr(Value: Double): string", [](Runtime& rt, Value* a, int) { return S(floatToStr(a[0].d, rt.fs)); });
    // Unlike StrToFloatDef, a parse failure raises a convert error naming the bad text.
    add("function StrToFloat(const S: string): Double", [](Runtime& rt, Value* a, int) {
        double v;
        if (!strToFloat(a[0].str(), rt.fs, &v))
            raiseConvert(QStringLiteral("'%1' is not a valid floating point value").arg(a[0].str()));
        return D(v);
    });
    add("function StrToFloatDef(const S: string; Default: Double): Double", [](Runtime& rt, Value* a, int) {
        double v;
        return D(strToFloat(a[0].str(), rt.fs, &v) ? v : a[1].d);
    });
    // Same contract as TryStrToInt: only a successful parse writes the out variable.
    add("function TryStrToFloat(const S: string; out Value: Variant): Boolean", [](Runtime& rt, Value* a, int) {
        double v;
        if (!strToFloat(a[0].str(), rt.fs, &v))
            return B(false);
        a[1].deref() = D(v);
        return B(true);
    });
    add("function CurrToStr(Value: Currency): string", [](Runtime& rt, Value* a, int) { return S(currToStr(a[0].i, rt.fs)); });
    // strToFloat only checks the text here. The stored value comes from toCurrencyRaw on the
    // original argument, not from the parsed double.
    add("function StrToCurr(const S: string): Currency", [](Runtime& rt, Value* a, int) {
        double v;
        if (!strToFloat(a[0].str(), rt.fs, &v))
            raiseConvert(QStringLiteral("'%1' is not a valid floating point value").arg(a[0].str()));
        return Value::currencyRaw(toCurrencyRaw(a[0], rt.fs));
    });
    // When the text does not parse, the Default argument is returned as passed, without conversion
    // to Currency.
    add("function StrToCurrDef(const S: string; Default: Currency): Currency", [](Runtime& rt, Value* a, int) {
        double v;
        if (!strToFloat(a[0].str(), rt.fs, &v))
            return a[1];
        return Value::currencyRaw(toCurrencyRaw(a[0], rt.fs));
    });
    // With UseBoolStrs False the numeric forms are used, True as '-1' and False as '0'; only with
    // True are the words returned.
    add("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string", [](Runtime&, Value* a, int) {
        if (a[1].b)
            return S(a[0].b ? QStringLiteral("True") : QStringLiteral("False"));
        return S(a[0].b ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    // Accepts 'true' or 'false' in any case, with surrounding whitespace trimmed, and then any
    // number: zero is False and every other number is True, so ' 2.5 ' is True. Anything else
    // raises a convert error.
    add("function StrToBool(const S: string): Boolean", [](Runtime& rt, Value* a, int) {
        const QString s = a[0].str().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return B(true);
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return B(false);
        double d;
        if (strToFloat(s, rt.fs, &d))
            return B(d != 0);
        raiseConvert(QStringLiteral("'%1' is not a valid boolean value").arg(a[0].str()));
    });

    // ---- strings ----
    add("function Length(const S: Variant): Integer", [](Runtime& rt, Value* a, int) {
        // Arrays report their element count, with a nil array handle counting as 0. Strings report
        // their UTF-16 length, a character reports 1, and every other value reports the length of
        // its text form from toStr.
        const Value& v = a[0].deref();
        if (v.t == VT::Array)
            return I(v.h ? int64_t(v.as<ArrayObj>()->items.size()) : 0);
        if (v.t == VT::String)
            return I(v.str().size());
        if (v.t == VT::Char)
            return I(1);
        return I(toStr(v, rt.fs).size());
    });
    add("function Copy(const S: Variant; Index: Integer; Count: Integer = 2147483647): Variant", [](Runtime& rt, Value* a, int) {
        // Arrays other than character arrays are copied element by element with a 0-based Index.
        // Strings and character arrays follow the 1-based text rules further down.
        const Value& v = a[0].deref();
        int64_t idx = a[1].i, cnt = a[2].i;
        if (v.t == VT::Array && !isCharArray(v)) { // an array of Char is copied as a text
            // The result array is created even when the source handle is nil, so Copy of a nil
            // array gives an empty array. A negative index is raised to 0, and the loop stops at
            // the end of the items or after Count elements.
            auto* out = new ArrayObj;
            Value r = Value::heap(VT::Array, out);
            if (v.h) {
                const auto& items = v.as<ArrayObj>()->items;
                idx = std::max<int64_t>(idx, 0);
                for (int64_t i = idx; i < int64_t(items.size()) && i < idx + cnt; ++i)
                    out->items.push_back(items[size_t(i)]);
            }
            return r;
        }
        // Text branch: Copy('Hello', 2, 3) keeps idx 2 and returns mid(1, 3), which is 'ell'. An
        // index below 1 is treated as 1, so Copy('Hello', 0, 2) gives 'He'.
        const QString s = str(rt, v);
        if (idx < 1)
            idx = 1;
        // An index past the end, or a count of zero or less, yields an empty string.
        if (idx > s.size() || cnt <= 0)
            return S(QString());
        // Count is capped at the string length only to fit mid's int argument; mid itself stops at
        // the end of the string.
        return S(s.mid(int(idx - 1), int(std::min<int64_t>(cnt, s.size()))));
    });
    // Offset is 1-based and becomes the 0-based start for indexOf. A miss gives -1, which the +1
    // turns into 0, and Pos('lo', 'Hello') gives 3 + 1 = 4. An empty SubStr or an Offset below 1
    // returns 0.
    add("function Pos(const SubStr, S: string; Offset: Integer = 1): Integer", [](Runtime&, Value* a, int) {
        const QString& sub = a[0].str();
        if (sub.isEmpty() || a[2].i < 1)
            return I(0);
        return I(a[1].str().indexOf(sub, int(a[2].i - 1), Qt::CaseSensitive) + 1);
    });
    // Same search as Pos, including the optional third Offset argument.
    add("function PosEx(const SubStr, S: string; Offset: Integer = 1): Integer", [](Runtime&, Value* a, int) {
        const QString& sub = a[0].str();
        if (sub.isEmpty() || a[2].i < 1)
            return I(0);
        return I(a[1].str().indexOf(sub, int(a[2].i - 1), Qt::CaseSensitive) + 1);
    });
    // Has no offset and searches case-sensitively from the start; an empty SubStr gives 0.
    add("function AnsiPos(const SubStr, S: string): Integer", [](Runtime&, Value* a, int) {
        return I(a[0].str().isEmpty() ? 0 : a[1].str().indexOf(a[0].str()) + 1);
    });
    add("procedure Delete(var S: Variant; Index, Count: Integer)", [](Runtime& rt, Value* a, int) {
        Value& v = a[0].deref();
        const int64_t idx = a[1].i, cnt = a[2].i;
        // Arrays delete by 0-based index, while everything else is treated as text and deletes by
        // 1-based index.
        if (v.t == VT::Array) {
            if (v.h) {
                auto& items = v.as<ArrayObj>()->items;
                // An out-of-range index or a nonpositive count leaves the array unchanged. The end
                // of the erased range is capped at the item count, so a large Count deletes to the
                // end.
                if (idx >= 0 && idx < int64_t(items.size()) && cnt > 0)
                    items.erase(items.begin() + idx, items.begin() + std::min<int64_t>(int64_t(items.size()), idx + cnt));
            }
            return Value();
        }
        // The text form is edited and written back, so Delete on 'Hello' with 2, 2 leaves 'Hlo'.
        // The variable is rewritten as a string even when nothing was removed.
        QString s = str(rt, v);
        if (idx >= 1 && idx <= s.size() && cnt > 0)
            s.remove(int(idx - 1), int(std::min<int64_t>(cnt, s.size())));
        v = S(std::move(s));
        return Value();
    });
    add("procedure Insert(const Source: string; var S: Variant; Index: Integer)", [](Runtime& rt, Value* a, int) {
        Value& v = a[1].deref();
        QString s = str(rt, v);
        // The index is clamped to 1..length+1, so an index beyond the end appends and one of 0 or
        // less prepends: Insert('X', 'abc', 10) gives 'abcX'.
        const int64_t idx = std::clamp<int64_t>(a[2].i, 1, s.size() + 1);
        s.insert(int(idx - 1), a[0].str());
        v = S(std::move(s));
        return Value();
    });
    add("function UpperCase(const S: string): string", [](Runtime&, Value* a, int) { return S(asciiUpper(a[0].str())); });
    add("function LowerCase(const S: string): string", [](Runtime&, Value* a, int) { return S(asciiLower(a[0].str())); });
    // The Ansi variants use QString's Unicode case mapping, so 'é' becomes 'É' here but stays
    // unchanged under UpperCase.
    add("function AnsiUpperCase(const S: string): string", [](Runtime&, Value* a, int) { return S(a[0].str().toUpper()); });
    add("function AnsiLowerCase(const S: string): string", [](Runtime&, Value* a, int) { return S(a[0].str().toLower()); });
    add("function CharInSet(C: Char; const CharSet: TSysCharSet): Boolean", [](Runtime&, Value* a, int) {
        const Value& set = a[1].deref();
        // Only codes below 256 can be members, and that check comes first, so a character with
        // code 256 or more is never in the set. A nil or non-set argument also gives False.
        return B(a[0].i < 256 && set.t == VT::Set && set.h && set.as<SetObj>()->bits.test(size_t(a[0].i)));
    });
    add("function UpCase(C: Char): Char", [](Runtime&, Value* a, int) {
        // Like UpperCase, only a to z are changed; every other code is returned as it is.
        const char16_t c = char16_t(a[0].i);
        return Value::character(c >= 'a' && c <= 'z' ? char16_t(c - 32) : c);
    });
    add("function Trim(const S: string): string", [](Runtime&, Value* a, int) {
        const QString& s = a[0].str();
        // Scans inward from both ends with blank, so tabs and line breaks are removed along with
        // spaces, while non-ASCII spaces stay. An all-blank string gives an empty result because b
        // meets e.
        int b = 0, e = s.size();
        while (b < e && blank(s[b]))
            ++b;
        while (e > b && blank(s[e - 1]))
            --e;
        return S(s.mid(b, e - b));
    });
    add("function TrimLeft(const S: string): string", [](Runtime&, Value* a, int) {
        const QString& s = a[0].str();
        int b = 0;
        while (b < s.size() && blank(s[b]))
            ++b;
        return S(s.mid(b));
    });
    add("function TrimRight(const S: string): string", [](Runtime&, Value* a, int) {
        const QString& s = a[0].str();
        int e = s.size();
        while (e > 0 && blank(s[e - 1]))
            --e;
        return S(s.left(e));
    });
    add("function StringReplace(const S, OldPattern, NewPattern: string; Flags: Variant): string", [](Runtime& rt, Value* a, int) {
        // Flags arrive either as a set, where bit 0 means rfReplaceAll and bit 1 means
        // rfIgnoreCase, or as an array of integers holding those constants. Any other value leaves
        // both flags false.
        const Value& f = a[3].deref();
        bool all = false, icase = false;
        if (f.t == VT::Set && f.h) {
            all = f.as<SetObj>()->bits.test(0);
            icase = f.as<SetObj>()->bits.test(1);
        } else if (f.t == VT::Array && f.h) {
            for (const Value& e : f.as<ArrayObj>()->items) {
                all = all || toInt(e, rt.fs) == 0;
                icase = icase || toInt(e, rt.fs) == 1;
            }
        }
        QString s = a[0].str();
        const QString& from = a[1].str();
        const QString& to = a[2].str();
        // An empty pattern returns the text unchanged, since there is nothing to match.
        if (from.isEmpty())
            return S(s);
        const Qt::CaseSensitivity cs = icase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // Without rfReplaceAll only the first match from the start is replaced: 'a-b-c' with '-'
        // to '+' gives 'a+b-c'.
        if (all)
            return S(s.replace(from, to, cs));
        const int i = s.indexOf(from, 0, cs);
        if (i >= 0)
            s.replace(i, from.size(), to);
        return S(s);
    });
    add("function QuotedStr(const S: string): string", [](Runtime&, Value* a, int) {
        // Each apostrophe is doubled and the result is wrapped in apostrophes, so it's becomes
        // 'it''s'.
        QString s = a[0].str();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return S(QLatin1Char('\'') + s + QLatin1Char('\''));
    });
    add("function AnsiQuotedStr(const S: string; Quote: Char): string", [](Runtime&, Value* a, int) {
        // The quote character is taken from the Char's code and doubled inside the text, just as
        // QuotedStr does for the apostrophe.
        const QChar q(char16_t(a[1].i));
        QString s = a[0].str();
        s.replace(q, QString(2, q));
        return S(q + s + q);
    });
    add("function DequotedStr(const S: string): string", [](Runtime&, Value* a, int) {
        QString s = a[0].str();
        // Only text that starts and ends with an apostrophe and has at least two characters is
        // unquoted. A lone apostrophe, or unquoted text, is returned as it is.
        if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\''))) {
            s = s.mid(1, s.size() - 2);
            s.replace(QLatin1String("''"), QLatin1String("'"));
        }
        return S(s);
    });
    add("function StringOfChar(C: Char; Count: Integer): string", [](Runtime&, Value* a, int) {
        // The count is clamped to 0..100,000,000, so a negative count gives an empty string.
        return S(QString(int(std::clamp<int64_t>(a[1].i, 0, 100'000'000)), QChar(char16_t(a[0].i))));
    });
    add("function DupeString(const AText: string; ACount: Integer): string", [](Runtime&, Value* a, int) {
        const int64_t n = std::clamp<int64_t>(a[1].i, 0, 100'000'000);
        // The total length is checked before repeating: 'ab' repeated 60,000,000 times would be
        // 120,000,000 characters, above the limit, so EOutOfMemory is raised.
        if (int64_t(a[0].str().size()) * n > 100'000'000)
            raise(QStringLiteral("EOutOfMemory"), QStringLiteral("Out of memory"));
        return S(a[0].str().repeated(int(n)));
    });
    add("function ReverseString(const S: string): string", [](Runtime&, Value* a, int) {
        QString s = a[0].str();
        std::reverse(s.begin(), s.end());
        return S(s);
    });
    add("function LeftStr(const S: string; Count: Integer): string", [](Runtime&, Value* a, int) {
        // A count of zero or less gives an empty string. Larger counts are capped at 2^30 to fit
        // QString's int, and left and right return the whole string when the count exceeds its
        // length.
        return S(a[1].i <= 0 ? QString() : a[0].str().left(int(std::min<int64_t>(a[1].i, 1 << 30))));
    });
    add("function RightStr(const S: string; Count: Integer): string", [](Runtime&, Value* a, int) {
        return S(a[1].i <= 0 ? QString() : a[0].str().right(int(std::min<int64_t>(a[1].i, 1 << 30))));
    });
    add("function MidStr(const S: string; Start, Count: Integer): string", [](Runtime&, Value* a, int) {
        const QString& s = a[0].str();
        // Same rules as the text branch of Copy: a Start below 1 counts as 1, and MidStr('Hello',
        // 2, 3) gives 'ell'.
        const int64_t st = std::max<int64_t>(a[1].i, 1);
        if (st > s.size() || a[2].i <= 0)
            return S(QString());
        return S(s.mid(int(st - 1), int(std::min<int64_t>(a[2].i, s.size()))));
    });
    add("function CompareStr(const S1, S2: string): Integer",
        [](Runtime&, Value* a, int) { return I(sign(QString::compare(a[0].str(), a[1].str(), Qt::CaseSensitive))); });
    // CompareText upper-cases only ASCII letters before an ordinal compare, so 'a' equals 'A' but
    // 'é' and 'É' differ. SameText and AnsiSameText use Qt's case-insensitive compare instead.
    add("function CompareText(const S1, S2: string): Integer",
        [](Runtime&, Value* a, int) { return I(sign(QString::compare(asciiUpper(a[0].str()), asciiUpper(a[1].str())))); });
    add("function SameText(const S1, S2: string): Boolean",
        [](Runtime&, Value* a, int) { return B(QString::compare(a[0].str(), a[1].str(), Qt::CaseInsensitive) == 0); });
    add("function SameStr(const S1, S2: string): Boolean", [](Runtime&, Value* a, int) { return B(a[0].str() == a[1].str()); });
    // The Ansi compare functions use localeAwareCompare, so their order follows the current
    // locale; AnsiCompareText lower-cases both texts first.
    add("function AnsiCompareStr(const S1, S2: string): Integer",
        [](Runtime&, Value* a, int) { return I(sign(QString::localeAwareCompare(a[0].str(), a[1].str()))); });
    add("function AnsiCompareText(const S1, S2: string): Integer", [](Runtime&, Value* a, int) {
        return I(sign(QString::localeAwareCompare(a[0].str().toLower(), a[1].str().toLower())));
    });
    add("function AnsiSameText(const S1, S2: string): Boolean",
        [](Runtime&, Value* a, int) { return B(QString::compare(a[0].str(), a[1].str(), Qt::CaseInsensitive) == 0); });
    // The Str forms of the contains, starts and ends tests are case-sensitive and the Text forms
    // are not; the Ansi names behave exactly like the plain ones.
    add("function ContainsStr(const AText, ASubText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[0].str().contains(a[1].str(), Qt::CaseSensitive)); });
    add("function ContainsText(const AText, ASubText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[0].str().contains(a[1].str(), Qt::CaseInsensitive)); });
    add("function AnsiContainsStr(const AText, ASubText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[0].str().contains(a[1].str(), Qt::CaseSensitive)); });
    add("function AnsiContainsText(const AText, ASubText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[0].str().contains(a[1].str(), Qt::CaseInsensitive)); });
    // The starts and ends functions take the sub-text first, so a[1] is the text searched and a[0]
    // the part looked for.
    add("function StartsStr(const ASubText, AText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[1].str().startsWith(a[0].str(), Qt::CaseSensitive)); });
    add("function EndsStr(const ASubText, AText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[1].str().endsWith(a[0].str(), Qt::CaseSensitive)); });
    add("function StartsText(const ASubText, AText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[1].str().startsWith(a[0].str(), Qt::CaseInsensitive)); });
    add("function EndsText(const ASubText, AText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[1].str().endsWith(a[0].str(), Qt::CaseInsensitive)); });
    add("function AnsiStartsStr(const ASubText, AText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[1].str().startsWith(a[0].str(), Qt::CaseSensitive)); });
    add("function AnsiEndsStr(const ASubText, AText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[1].str().endsWith(a[0].str(), Qt::CaseSensitive)); });
    add("function AnsiStartsText(const ASubText, AText: string): Boolean",
        [](Runtime&, Value* a, int) { return B(a[1].str().startsWith(a[0].str(), Qt::CaseInsensitive)); });
    // Scans from the end and returns the 1-based position of the last character found in
    // Delimiters, or 0. LastDelimiter('.\', 'a\b.txt') finds the dot at index 3 and returns 4.
    add("function LastDelimiter(const Delimiters, S: string): Integer", [](Runtime&, Value* a, int) {
        const QString& d = a[0].str();
        const QString& s = a[1].str();
        for (int i = s.size() - 1; i >= 0; --i)
            if (d.contains(s[i]))
                return I(i + 1);
        return I(0);
    });
    // Missing parts default to empty strings, so two to five texts can be joined.
    add("function Concat(const S1, S2: string; const S3: string = ''; const S4: string = ''; const S5: string = ''): string",
        [](Runtime&, Value* a, int) { return S(a[0].str() + a[1].str() + a[2].str() + a[3].str() + a[4].str()); });
    add("function IsValidIdent(const Ident: string): Boolean", [](Runtime&, Value* a, int) {
        const QString& s = a[0].str();
        // The first character must be a letter or an underscore, and the rest letters, digits or
        // underscores. isLetter accepts any Unicode letter, not only ASCII, and '1abc' and an
        // empty string are rejected.
        if (s.isEmpty() || !(s[0].isLetter() || s[0] == QLatin1Char('_')))
            return B(false);
        for (QChar c : s)
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
                return B(false);
        return B(true);
    });
    add("function AdjustLineBreaks(const S: string): string", [](Runtime&, Value* a, int) {
        QString s = a[0].str();
        // The order matters: pairs collapse to LF first and lone CRs next, so the last pass sees
        // only LFs. Without the first step, a CRLF would become two LFs and then two CRLFs.
        s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        s.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        return S(s);
    });

    // ---- ordinals ----
    add("function Chr(X: Integer): Char", [](Runtime&, Value* a, int) { return Value::character(char16_t(a[0].i)); });
    add("function Ord(X: Variant): Int64", [](Runtime& rt, Value* a, int) {
        // A character gives its code and a boolean gives 0 or 1. A one-character string gives its
        // code and an Int gives itself. A longer or empty string, a real, or any other type raises
        // EConvertError.
        const Value& v = a[0].deref();
        if (v.t == VT::Char)
            return I(v.i);
        if (v.t == VT::Bool)
            return I(v.b ? 1 : 0);
        if (v.t == VT::String) {
            if (v.str().size() != 1)
                raise(QStringLiteral("EConvertError"), QStringLiteral("Ordinal type required"));
            return I(v.str()[0].unicode());
        }
        if (v.t != VT::Int)
            raise(QStringLiteral("EConvertError"), QStringLiteral("Ordinal type required"));
        return I(toInt(v, rt.fs));
    });
    add("function Succ(X: Variant): Variant", [](Runtime& rt, Value* a, int) { return succPred(rt, a[0], 1); });
    add("function Pred(X: Variant): Variant", [](Runtime& rt, Value* a, int) { return succPred(rt, a[0], -1); });
    // Inc and Dec change the variable in place through incBy; N defaults to 1, and Dec negates it.
    add("procedure Inc(var X: Variant; N: Int64 = 1)", [](Runtime& rt, Value* a, int) {
        incBy(rt, &a[0], a[1].i);
        return Value();
    });
    add("procedure Dec(var X: Variant; N: Int64 = 1)", [](Runtime& rt, Value* a, int) {
        incBy(rt, &a[0], -a[1].i);
        return Value();
    });
    // Tests the low bit, which also works for negatives in two's complement: Odd(-3) is True.
    add("function Odd(X: Int64): Boolean", [](Runtime&, Value* a, int) { return B((a[0].i & 1) != 0); });
    add("procedure Include(var S: Variant; E: Variant)", [](Runtime& rt, Value* a, int) {
        Value& s = a[0].deref();
        // Builds a new set object from the old bits instead of changing the old one, so any other
        // value holding the same set object keeps its contents. A variable that was not a set
        // becomes a set holding only E.
        auto* n = new SetObj;
        if (s.t == VT::Set && s.h)
            n->bits = s.as<SetObj>()->bits;
        const int e = ordinalOf(a[1], rt.fs);
        // A negative result from ordinalOf is ignored, leaving the new set an unchanged copy.
        if (e >= 0)
            n->bits.set(size_t(e));
        s = Value::heap(VT::Set, n);
        return Value();
    });
    add("procedure Exclude(var S: Variant; E: Variant)", [](Runtime& rt, Value* a, int) {
        Value& s = a[0].deref();
        // Same copy as Include; excluding from a variable that is not a set leaves it an empty
        // set.
        auto* n = new SetObj;
        if (s.t == VT::Set && s.h)
            n->bits = s.as<SetObj>()->bits;
        const int e = ordinalOf(a[1], rt.fs);
        if (e >= 0)
            n->bits.reset(size_t(e));
        s = Value::heap(VT::Set, n);
        return Value();
    });
    add("function Assigned(const P: Variant): Boolean", [](Runtime&, Value* a, int) {
        const Value& v = a[0].deref();
        // Objects count as assigned only while the handle is set and the object is not marked
        // freed, so a reference to an object freed elsewhere with FreeAndNil reports False.
        if (v.t == VT::Object)
            return B(v.h && !v.as<ObjectBase>()->freed);
        if (v.t == VT::Routine)
            return B(v.p != nullptr);
        if (v.t == VT::Array)
            return B(v.h != nullptr);
        // For all other types, any value that is neither empty nor null counts as assigned.
        return B(!v.isEmptyOrNull());
    });
    add("procedure FreeAndNil(var Obj: Variant)", [](Runtime&, Value* a, int) {
        Value& v = a[0].deref();
        if (v.t == VT::Object && v.h) {
            auto* o = v.as<ObjectBase>();
            // freed is set before release so other references see the object as gone through
            // Assigned. The check stops a second release when the same object is freed twice.
            if (!o->freed) {
                o->freed = true;
                o->release();
            }
        }
        // The variable becomes nil in every case, even when it held no object.
        v = Value::nil();
        return Value();
    });

    // ---- numbers ----
    add("function Round(X: Variant): Int64", [](Runtime& rt, Value* a, int) {
        const Value& v = a[0].deref();
        // Integers are already whole and come back unchanged.
        if (v.t == VT::Int)
            return I(v.i);
        if (v.t == VT::Currency) { // exact: halves to even on the four decimals
            // q is the whole part and r the raw remainder. Both share the sign of the value
            // because C++ division truncates toward zero. Halves go to the even neighbour: 2.5
            // gives q 2, which is even, so 2; 3.5 gives 4; -3.5 gives q -3, which is odd, so -4.
            const int64_t q = v.i / kCurrencyScale, r = v.i % kCurrencyScale;
            int64_t out = q;
            if (std::abs(r) * 2 > kCurrencyScale || (std::abs(r) * 2 == kCurrencyScale && (q % 2 != 0)))
                out += v.i < 0 ? -1 : 1;
            return I(out);
        }
        // Every other type is rounded as a double through bankersRound.
        return I(bankersRound(toDouble(v, rt.fs)));
    });
    add("function Trunc(X: Variant): Int64", [](Runtime& rt, Value* a, int) {
        const Value& v = a[0].deref();
        if (v.t == VT::Int)
            return I(v.i);
        // Currency truncates toward zero by integer division of the raw value, with no floating
        // point involved.
        if (v.t == VT::Currency)
            return I(v.i / kCurrencyScale);
        const double d = toDouble(v, rt.fs);
        // NaN and magnitudes above about 9.2e18 raise EInvalidOp because they cannot be converted
        // to int64, whose largest value is about 9.22e18.
        if (std::isnan(d) || std::fabs(d) > 9.2e18)
            raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return I(int64_t(std::trunc(d)));
    });
    add("function Int(X: Double): Double", [](Runtime&, Value* a, int) { return D(std::trunc(a[0].d)); });
    // Keeps the sign, since trunc goes toward zero: Frac(-2.75) is -0.75.
    add("function Frac(X: Double): Double", [](Runtime&, Value* a, int) { return D(a[0].d - std::trunc(a[0].d)); });
    add("function Abs(X: Variant): Variant", [](Runtime& rt, Value* a, int) {
        const Value& v = a[0].deref();
        switch (v.t) {
        // Int and Currency stay exact in their own type and Null stays Null; everything else
        // becomes a real.
        case VT::Int: return I(v.i < 0 ? -v.i : v.i);
        case VT::Currency: return Value::currencyRaw(v.i < 0 ? -v.i : v.i);
        case VT::Null: return Value::null();
        default: return D(std::fabs(toDouble(v, rt.fs)));
        }
    });
    // Multiplies the argument by itself through opMul, so the result type follows opMul's rules
    // for the argument's type.
    add("function Sqr(X: Variant): Variant", [](Runtime& rt, Value* a, int) { return opMul(a[0], a[0], rt.fs); });
    add("function Sqrt(X: Double): Double", [](Runtime&, Value* a, int) {
        // Sqrt and Ln raise EInvalidOp for arguments outside their domain. Log10, Log2 and the
        // other math functions pass on any NaN or infinity from the C library unchanged.
        if (a[0].d < 0)
            raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return D(std::sqrt(a[0].d));
    });
    add("function Power(Base, Exponent: Double): Double", [](Runtime&, Value* a, int) { return D(std::pow(a[0].d, a[1].d)); });
    add("function IntPower(Base: Double; Exponent: Integer): Double",
        [](Runtime&, Value* a, int) { return D(std::pow(a[0].d, double(a[1].i))); });
    add("function Exp(X: Double): Double", [](Runtime&, Value* a, int) { return D(std::exp(a[0].d)); });
    add("function Ln(X: Double): Double", [](Runtime&, Value* a, int) {
        if (a[0].d <= 0)
            raise(QStringLiteral("EInvalidOp"), QStringLiteral("Invalid floating point operation"));
        return D(std::log(a[0].d));
    });
    add("function Log10(X: Double): Double", [](Runtime&, Value* a, int) { return D(std::log10(a[0].d)); });
    add("function Log2(X: Double): Double", [](Runtime&, Value* a, int) { return D(std::log2(a[0].d)); });
    add("function Sin(X: Double): Double", [](Runtime&, Value* a, int) { return D(std::sin(a[0].d)); });
    add("function Cos(X: Double): Double", [](Runtime&, Value* a, int) { return D(std::cos(a[0].d)); });
    add("function Tan(X: Double): Double", [](Runtime&, Value* a, int) { return D(std::tan(a[0].d)); });
    add("function ArcTan(X: Double): Double", [](Runtime&, Value* a, int) { return D(std::atan(a[0].d)); });
    add("function ArcTan2(Y, X: Double): Double", [](Runtime&, Value* a, int) { return D(std::atan2(a[0].d, a[1].d)); });
    add("function Pi: Double", [](Runtime&, Value*, int) { return D(M_PI); });
    add("function Ceil(X: Double): Int64", [](Runtime&, Value* a, int) { return I(int64_t(std::ceil(a[0].d))); });
    add("function Floor(X: Double): Int64", [](Runtime&, Value* a, int) { return I(int64_t(std::floor(a[0].d))); });
    add("function Min(A, B: Variant): Variant", [](Runtime& rt, Value* a, int) {
        // opCompare(B, A) being -1 means B is smaller. On any other result, including a tie, A is
        // returned. Min and Max both return the dereferenced value, not the reference.
        return opCompare(a[1], a[0], rt.fs) == -1 ? a[1].deref() : a[0].deref();
    });
    add("function Max(A, B: Variant): Variant", [](Runtime& rt, Value* a, int) {
        return opCompare(a[1], a[0], rt.fs) == 1 ? a[1].deref() : a[0].deref();
    });
    add("function Sign(X: Double): Integer", [](Runtime&, Value* a, int) { return I(a[0].d > 0 ? 1 : (a[0].d < 0 ? -1 : 0)); });
    add("function RoundTo(Value: Double; Digits: Integer): Double", [](Runtime&, Value* a, int) {
        // f is 10 to the power -Digits: RoundTo(1234, 2) scales to 12.34, rounds to 12 and gives
        // 1200, while RoundTo(12.5, 0) gives 12 because halves go to even.
        const double f = std::pow(10.0, double(-a[1].i));
        return D(double(bankersRound(a[0].d * f)) / f);
    });
    add("function SimpleRoundTo(Value: Double; Digits: Integer = -2): Double", [](Runtime&, Value* a, int) {
        const double f = std::pow(10.0, double(-a[1].i));
        // floor(x * f + 0.5) rounds halves upward: SimpleRoundTo(2.5, 0) is 3 and
        // SimpleRoundTo(-2.5, 0) is -2. The default Digits of -2 keeps two decimals.
        return D(std::floor(a[0].d * f + 0.5) / f);
    });
    add("function Random(Range: Integer = 0): Variant", [](Runtime& rt, Value* a, int) {
        // A Range of 0 or less draws a real in [0, 1); otherwise an integer from 0 to Range - 1 is
        // drawn. Both use the runtime's shared rt.rng, so a RandSeed call makes later draws
        // repeat.
        if (a[0].i <= 0)
            return D(std::uniform_real_distribution<double>(0.0, 1.0)(rt.rng));
        return I(std::uniform_int_distribution<int64_t>(0, a[0].i - 1)(rt.rng));
    });
    add("procedure Randomize", [](Runtime& rt, Value*, int) {
        // Randomize seeds from std::random_device, while RandSeed keeps only the low 32 bits of
        // its argument.
        rt.rng.seed(std::random_device{}());
        return Value();
    });
    add("procedure RandSeed(Seed: Integer)", [](Runtime& rt, Value* a, int) {
        rt.rng.seed(uint32_t(a[0].i));
        return Value();
    });
    // Both values are evaluated as arguments before the call, so neither branch is skipped; AFalse
    // defaults to an empty string.
    add("function IfThen(AValue: Boolean; const ATrue: Variant; const AFalse: Variant = ''): Variant",
        [](Runtime&, Value* a, int) { return a[0].b ? a[1].deref() : a[2].deref(); });

    // ---- variants ----
    add("function VarToStr(const V: Variant): string", [](Runtime& rt, Value* a, int) { return S(varToStr(a[0], rt.fs)); });
    add("function VarToStrDef(const V: Variant; const ADefault: string): string", [](Runtime& rt, Value* a, int) {
        // Empty or null values give ADefault as passed, and all others are formatted by varToStr.
        return a[0].deref().isEmptyOrNull() ? a[1] : S(varToStr(a[0], rt.fs));
    });
    add("function VarIsNull(const V: Variant): Boolean", [](Runtime&, Value* a, int) { return B(a[0].deref().t == VT::Null); });
    // VarIsEmpty and VarIsClear both test only for an unassigned value.
    add("function VarIsEmpty(const V: Variant): Boolean", [](Runtime&, Value* a, int) { return B(a[0].deref().t == VT::Unassigned); });
    add("function VarIsClear(const V: Variant): Boolean", [](Runtime&, Value* a, int) { return B(a[0].deref().t == VT::Unassigned); });
    add("function VarIsStr(const V: Variant): Boolean", [](Runtime&, Value* a, int) { return B(a[0].deref().isStringLike()); });
    add("function VarIsNumeric(const V: Variant): Boolean", [](Runtime&, Value* a, int) {
        // Booleans count as numeric, and strings never do, even when they hold digits.
        const VT t = a[0].deref().t;
        return B(t == VT::Int || t == VT::Double || t == VT::Currency || t == VT::Bool);
    });
    add("function VarIsArray(const V: Variant): Boolean", [](Runtime&, Value* a, int) { return B(a[0].deref().t == VT::Array); });
    add("function VarType(const V: Variant): Integer", [](Runtime&, Value* a, int) {
        // The codes match the var constants registered above: Int reports varInt64, Char and
        // String both report varUString, and arrays report varArray combined with varVariant.
        switch (a[0].deref().t) {
        case VT::Unassigned: return I(0);
        case VT::Null: return I(1);
        case VT::Int: return I(20);
        case VT::Double: return I(5);
        case VT::Currency: return I(6);
        case VT::Date: return I(7);
        case VT::Bool: return I(11);
        case VT::Char:
        case VT::String: return I(258);
        case VT::Array: return I(0x200C);
        default: return I(9);
        }
    });
    add("function VarAsType(const V: Variant; AVarType: Integer): Variant", [](Runtime& rt, Value* a, int) {
        // Target codes follow the var constants above. Any code not listed returns the value
        // unchanged.
        switch (a[1].i) {
        case 0: return Value();
        case 1: return Value::null();
        case 2: case 3: case 16: case 17: case 18: case 19: case 20: case 21: return I(toInt(a[0], rt.fs));
        case 4: case 5: return D(toDouble(a[0], rt.fs));
        case 6: return Value::currencyRaw(toCurrencyRaw(a[0], rt.fs));
        case 7: return Value::date(toDate(a[0], rt.fs));
        case 11: return B(toBool(a[0], rt.fs));
        case 8: case 256: case 258: return S(toStr(a[0], rt.fs));
        default: return a[0].deref();
        }
    });
    // Returns the argument's value as it is, without building a new array.
    add("function VarArrayOf(const Values: array of const): Variant", [](Runtime&, Value* a, int) { return a[0].deref(); });
    add("function VarArrayHighBound(const A: Variant; Dim: Integer): Integer", [](Runtime&, Value* a, int) {
        const Value& v = a[0].deref();
        // The high bound is low + count - 1, so low 0 with three items gives 2. A nil or non-array
        // value gives -1 here and 0 as its low bound. Dim is ignored by both.
        return I(v.t == VT::Array && v.h ? v.as<ArrayObj>()->low + int64_t(v.as<ArrayObj>()->items.size()) - 1 : -1);
    });
    add("function VarArrayLowBound(const A: Variant; Dim: Integer): Integer", [](Runtime&, Value* a, int) {
        const Value& v = a[0].deref();
        return I(v.t == VT::Array && v.h ? v.as<ArrayObj>()->low : 0);
    });

    // ---- files and paths (scripts written on Windows use '\') ----
    add("function ExtractFileName(const FileName: string): string",
        [](Runtime&, Value* a, int) { return S(a[0].str().mid(lastSep(a[0].str()) + 1)); });
    // The path keeps its trailing separator, so 'C:\dir\a.txt' gives 'C:\dir\'. With no separator,
    // lastSep is -1, the path is empty and ExtractFileName returns the whole text.
    add("function ExtractFilePath(const FileName: string): string",
        [](Runtime&, Value* a, int) { return S(a[0].str().left(lastSep(a[0].str()) + 1)); });
    add("function ExtractFileDir(const FileName: string): string", [](Runtime&, Value* a, int) {
        // ExtractFileDir drops the separator, giving 'C:\dir'. A separator only at position 0, as
        // in '/a', also gives an empty result because i must be above 0.
        const int i = lastSep(a[0].str());
        return S(i > 0 ? a[0].str().left(i) : QString());
    });
    add("function ExtractFileExt(const FileName: string): string", [](Runtime&, Value* a, int) {
        const QString& s = a[0].str();
        // A dot counts only if it comes after the last separator, so 'a.d\file' has no extension.
        // The extension is returned with its dot, for example '.txt'.
        const int dot = s.lastIndexOf(QLatin1Char('.'));
        return S(dot > lastSep(s) ? s.mid(dot) : QString());
    });
    add("function ChangeFileExt(const FileName, Extension: string): string", [](Runtime&, Value* a, int) {
        const QString& s = a[0].str();
        const int dot = s.lastIndexOf(QLatin1Char('.'));
        // Extension is appended as given, so it carries its own dot: ChangeFileExt('a.txt',
        // '.bak') gives 'a.bak'. A name without an extension simply has it appended.
        return S((dot > lastSep(s) ? s.left(dot) : s) + a[1].str());
    });
    // Shared by both trailing-delimiter names, and an existing separator is kept. A missing one is
    // added as a backslash if the text already contains any backslash, otherwise as '/', so an
    // empty string becomes '/'.
    auto trailing = [](Runtime&, Value* a, int) {
        const QString& s = a[0].str();
        if (s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\')))
            return S(s);
        return S(s + (s.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/')));
    };
    add("function IncludeTrailingPathDelimiter(const S: string): string", trailing);
    add("function IncludeTrailingBackslash(const S: string): string", trailing);
    add("function ExcludeTrailingPathDelimiter(const S: string): string", [](Runtime&, Value* a, int) {
        QString s = a[0].str();
        // Removes every trailing separator but keeps at least one character, so '/' stays '/' and
        // a path ending in two backslashes loses both.
        while (s.size() > 1 && (s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'))))
            s.chop(1);
        return S(s);
    });
    // Uses QFileInfo::isFile, so a directory is not reported as an existing file; DirectoryExists
    // likewise is false for files.
    add("function FileExists(const FileName: string): Boolean",
        [](Runtime&, Value* a, int) { return B(QFileInfo(a[0].str()).isFile()); });
    add("function DirectoryExists(const Directory: string): Boolean",
        [](Runtime&, Value* a, int) { return B(QFileInfo(a[0].str()).isDir()); });
    add("function DeleteFile(const FileName: string): Boolean", [](Runtime&, Value* a, int) { return B(QFile::remove(a[0].str())); });
    add("function RenameFile(const OldName, NewName: string): Boolean",
        [](Runtime&, Value* a, int) { return B(QFile::rename(a[0].str(), a[1].str())); });
    // ForceDirectories creates any missing parents through mkpath, while CreateDir uses mkdir,
    // which creates only the last level.
    add("function ForceDirectories(const Dir: string): Boolean", [](Runtime&, Value* a, int) { return B(QDir().mkpath(a[0].str())); });
    add("function CreateDir(const Dir: string): Boolean", [](Runtime&, Value* a, int) { return B(QDir().mkdir(a[0].str())); });
    add("function GetCurrentDir: string", [](Runtime&, Value*, int) { return S(QDir::currentPath()); });
    add("procedure Sleep(Milliseconds: Integer)", [](Runtime&, Value* a, int) {
        // The delay is clamped to 0..60000 ms and blocks the calling thread for that whole time.
        QThread::msleep(ulong(std::clamp<int64_t>(a[0].i, 0, 60000)));
        return Value();
    });
    // Beep does nothing and returns.
    add("procedure Beep", [](Runtime&, Value*, int) { return Value(); });
    add("procedure Abort", [](Runtime&, Value*, int) -> Value {
        // Raises an EAbort exception with a fixed message.
        raise(QStringLiteral("EAbort"), QStringLiteral("Operation aborted"));
    });
    // Halt and RunError end the whole program at once: no handler catches them and
    // no finally block runs, as in a compiled program.
    add("procedure Halt(ExitCode: Integer = 0)", [](Runtime&, Value* a, int) -> Value {
        // Uses kHaltClass with no message; the exit code from the argument travels with the
        // exception together with the endsProgram flag.
        ScriptException e{QString::fromLatin1(kHaltClass), QString(), {}, true, {}};
        e.endsProgram = true;
        e.exitCode = int(a[0].i);
        throw e;
    });
    add("procedure RunError(ErrorCode: Integer = 0)", [](Runtime&, Value* a, int) -> Value {
        // The error code appears both in the message, as in 'Runtime error 5', and in exitCode.
        ScriptException e{QStringLiteral("ERunError"), QStringLiteral("Runtime error %1").arg(a[0].i), {}, true, {}};
        e.endsProgram = true;
        e.exitCode = int(a[0].i);
        throw e;
    });
    // Returns rt.currentException as text.
    add("function ExceptionMessage: string", [](Runtime& rt, Value*, int) { return S(rt.currentException); });
}

} // namespace velmora::script
