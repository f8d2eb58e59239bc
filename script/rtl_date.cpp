// Dates and times of the runtime library. TDateTime values travel as Date-tagged
// doubles, so that a Variant holding one prints as a date.

#include "script/convert.h"
#include "script/datetime.h"
#include "script/errors.h"
#include "script/library.h"
#include "script/runtime.h"

#include <cmath>

namespace velmora::script {

namespace {
// These wrap raw numbers into tagged Values. DT tags the double as a Date, so the result is
// treated as a TDateTime and not as a plain Double.
Value DT(double v) { return Value::date(v); }
Value I(int64_t v) { return Value::integer(v); }
Value S(QString s) { return Value::string(std::move(s)); }

// A TDateTime is a day count with the time of day as its fraction, which Date and Time below split
// apart. For example, 45000.75 gives Date 45000 and Time 0.75.
double now() { return fromQDateTime(QDateTime::currentDateTime()); }

[[noreturn]] void invalidDate(const QString& s)
{
    raiseConvert(QStringLiteral("'%1' is not a valid date").arg(s));
}
} // namespace

void registerDateLibrary(Environment& env)
{
    // Each declaration text gives the script-visible signature, including defaults such as
    // NumberOfMonths = 1. The native receives the arguments in the array a, in declared order.
    auto add = [&](const char* decl, NativeFn fn) { env.addFunction(QString::fromUtf8(decl), std::move(fn)); };
    add("function Now: TDateTime", [](Runtime&, Value*, int) { return DT(now()); });
    add("function Date: TDateTime", [](Runtime&, Value*, int) { return DT(std::floor(now())); });
    add("function Time: TDateTime", [](Runtime&, Value*, int) { return DT(now() - std::floor(now())); });
    add("function EncodeDate(Year, Month, Day: Integer): TDateTime", [](Runtime&, Value* a, int) {
        bool ok = false;
        // The year, month and day are first checked for 1..9999, 1..12 and 1..31. Any value
        // outside these ranges skips encodeDate, so ok stays false and an error is raised. Finer
        // cases, such as day 31 in a 30-day month, are left to encodeDate's ok flag.
        const double d = (a[0].i > 0 && a[0].i < 10000 && a[1].i > 0 && a[1].i < 13 && a[2].i > 0 && a[2].i < 32)
            ? encodeDate(int(a[0].i), int(a[1].i), int(a[2].i), &ok)
            : 0;
        if (!ok)
            raiseConvert(QStringLiteral("Invalid argument to date encode"));
        return DT(d);
    });
    add("function EncodeTime(Hour, Min, Sec, MSec: Integer): TDateTime", [](Runtime&, Value* a, int) {
        bool ok = false;
        // Unlike EncodeDate there is no range check here; validity rests entirely on encodeTime's
        // ok flag.
        const double t = encodeTime(int(a[0].i), int(a[1].i), int(a[2].i), int(a[3].i), &ok);
        if (!ok)
            raiseConvert(QStringLiteral("Invalid argument to time encode"));
        return DT(t);
    });
    add("function EncodeDateTime(Year, Month, Day, Hour, Min, Sec, MSec: Integer): TDateTime", [](Runtime&, Value* a, int) {
        bool ok1 = false, ok2 = false;
        const double d = encodeDate(int(a[0].i), int(a[1].i), int(a[2].i), &ok1);
        const double t = encodeTime(int(a[3].i), int(a[4].i), int(a[5].i), int(a[6].i), &ok2);
        // A bad date part or a bad time part both raise the date message. The result adds the day
        // count and the fraction of the day.
        if (!ok1 || !ok2)
            raiseConvert(QStringLiteral("Invalid argument to date encode"));
        return DT(d + t);
    });
    add("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Variant)", [](Runtime&, Value* a, int) {
        int y, m, d;
        decodeDate(a[0].d, &y, &m, &d);
        // The var parameters arrive as references, so deref writes through to the caller's
        // variables. Each one receives an Integer, whatever it held before.
        a[1].deref() = I(y);
        a[2].deref() = I(m);
        a[3].deref() = I(d);
        return Value();
    });
    add("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Variant)", [](Runtime&, Value* a, int) {
        int h, m, s, ms;
        decodeTime(a[0].d, &h, &m, &s, &ms);
        a[1].deref() = I(h);
        a[2].deref() = I(m);
        a[3].deref() = I(s);
        a[4].deref() = I(ms);
        return Value();
    });
    add("function IncMonth(const DateTime: TDateTime; NumberOfMonths: Integer = 1): TDateTime",
        [](Runtime&, Value* a, int) { return DT(incMonth(a[0].d, int(a[1].i))); });
    add("function IncYear(const DateTime: TDateTime; NumberOfYears: Integer = 1): TDateTime",
        [](Runtime&, Value* a, int) { return DT(incMonth(a[0].d, int(a[1].i) * 12)); });
    add("function IncDay(const DateTime: TDateTime; NumberOfDays: Integer = 1): TDateTime",
        [](Runtime&, Value* a, int) { return DT(a[0].d + double(a[1].i)); });
    add("function IncHour(const DateTime: TDateTime; NumberOfHours: Integer = 1): TDateTime",
        [](Runtime&, Value* a, int) { return DT(a[0].d + double(a[1].i) / 24.0); });
    add("function IncMinute(const DateTime: TDateTime; NumberOfMinutes: Integer = 1): TDateTime",
        [](Runtime&, Value* a, int) { return DT(a[0].d + double(a[1].i) / 1440.0); });
    add("function DayOfWeek(const DateTime: TDateTime): Integer", [](Runtime&, Value* a, int) { return I(dayOfWeek(a[0].d)); });
    add("function DayOfTheWeek(const DateTime: TDateTime): Integer", [](Runtime&, Value* a, int) {
        const int d = dayOfWeek(a[0].d);
        // dayOfWeek's 1 becomes 7 and every other day shifts down by one. For example, 2 becomes 1
        // and 7 becomes 6.
        return I(d == 1 ? 7 : d - 1);
    });
    add("function DaysBetween(const ANow, AThen: TDateTime): Integer",
        [](Runtime&, Value* a, int) { return I(int64_t(std::trunc(std::fabs(a[0].d - a[1].d) + 1e-9))); });
    add("function YearOf(const DateTime: TDateTime): Integer", [](Runtime&, Value* a, int) {
        int y, m, d;
        decodeDate(a[0].d, &y, &m, &d);
        return I(y);
    });
    add("function MonthOf(const DateTime: TDateTime): Integer", [](Runtime&, Value* a, int) {
        int y, m, d;
        decodeDate(a[0].d, &y, &m, &d);
        return I(m);
    });
    add("function DayOf(const DateTime: TDateTime): Integer", [](Runtime&, Value* a, int) {
        int y, m, d;
        decodeDate(a[0].d, &y, &m, &d);
        return I(d);
    });
    add("function HourOf(const DateTime: TDateTime): Integer", [](Runtime&, Value* a, int) {
        int h, m, s, ms;
        decodeTime(a[0].d, &h, &m, &s, &ms);
        return I(h);
    });
    add("function MinuteOf(const DateTime: TDateTime): Integer", [](Runtime&, Value* a, int) {
        int h, m, s, ms;
        decodeTime(a[0].d, &h, &m, &s, &ms);
        return I(m);
    });
    add("function SecondOf(const DateTime: TDateTime): Integer", [](Runtime&, Value* a, int) {
        int h, m, s, ms;
        decodeTime(a[0].d, &h, &m, &s, &ms);
        return I(s);
    });
    add("function DateOf(const DateTime: TDateTime): TDateTime", [](Runtime&, Value* a, int) { return DT(std::trunc(a[0].d)); });
    add("function TimeOf(const DateTime: TDateTime): TDateTime",
        [](Runtime&, Value* a, int) { return DT(std::fabs(a[0].d - std::trunc(a[0].d))); });
    add("function IsLeapYear(Year: Integer): Boolean", [](Runtime&, Value* a, int) { return Value::boolean(isLeapYear(int(a[0].i))); });
    add("function DaysInAMonth(const AYear, AMonth: Integer): Integer", [](Runtime&, Value* a, int) {
        // Only the month is checked before daysInMonth; the year is passed on as given.
        if (a[1].i < 1 || a[1].i > 12)
            raiseConvert(QStringLiteral("Invalid month"));
        return I(daysInMonth(int(a[0].i), int(a[1].i)));
    });
    add("function StartOfTheMonth(const AValue: TDateTime): TDateTime", [](Runtime&, Value* a, int) {
        int y, m, d;
        decodeDate(a[0].d, &y, &m, &d);
        return DT(encodeDate(y, m, 1));
    });
    add("function EndOfTheMonth(const AValue: TDateTime): TDateTime", [](Runtime&, Value* a, int) {
        int y, m, d;
        decodeDate(a[0].d, &y, &m, &d);
        // 86399999 / 86400000 of a day is one millisecond short of midnight, so the result is the
        // month's last day at 23:59:59.999.
        return DT(encodeDate(y, m, daysInMonth(y, m)) + 86399999.0 / 86400000.0);
    });
    // All text conversions use the running interpreter's rt.fs, so they follow whatever separators
    // and formats the script set through FormatSettings.
    add("function DateToStr(const DateTime: TDateTime): string", [](Runtime& rt, Value* a, int) { return S(dateToStr(a[0].d, rt.fs)); });
    add("function TimeToStr(const DateTime: TDateTime): string", [](Runtime& rt, Value* a, int) { return S(timeToStr(a[0].d, rt.fs)); });
    add("function DateTimeToStr(const DateTime: TDateTime): string",
        [](Runtime& rt, Value* a, int) { return S(dateTimeToStr(a[0].d, rt.fs)); });
    add("function FormatDateTime(const Fmt: string; DateTime: TDateTime): string",
        [](Runtime& rt, Value* a, int) { return S(formatDateTime(a[0].str(), a[1].d, rt.fs)); });
    add("function StrToDate(const S: string): TDateTime", [](Runtime& rt, Value* a, int) {
        double d;
        if (!strToDate(a[0].str(), rt.fs, &d))
            invalidDate(a[0].str());
        return DT(d);
    });
    add("function StrToDateDef(const S: string; const Default: TDateTime): TDateTime", [](Runtime& rt, Value* a, int) {
        double d;
        // On a parse failure the Default argument is returned unchanged instead of raising.
        return DT(strToDate(a[0].str(), rt.fs, &d) ? d : a[1].d);
    });
    add("function TryStrToDate(const S: string; out Value: Variant): Boolean", [](Runtime& rt, Value* a, int) {
        double d;
        // The out parameter is written only on success; on failure the caller's variable keeps its
        // old value.
        if (!strToDate(a[0].str(), rt.fs, &d))
            return Value::boolean(false);
        a[1].deref() = DT(d);
        return Value::boolean(true);
    });
    add("function StrToTime(const S: string): TDateTime", [](Runtime& rt, Value* a, int) {
        double d;
        if (!strToTime(a[0].str(), rt.fs, &d))
            raiseConvert(QStringLiteral("'%1' is not a valid time").arg(a[0].str()));
        return DT(d);
    });
    add("function StrToDateTime(const S: string): TDateTime", [](Runtime& rt, Value* a, int) {
        double d;
        if (!strToDateTime(a[0].str(), rt.fs, &d))
            raiseConvert(QStringLiteral("'%1' is not a valid date and time").arg(a[0].str()));
        return DT(d);
    });
}

} // namespace velmora::script
