/*
 * Translates Access-style function calls into SQL for PostgreSQL or the other backend, and turns
 * #...# date literals into 'yyyy-MM-dd HH:mm:ss' text. The calls arrive upper-cased, and their
 * arguments are already translated SQL, each with a known or Unknown value type. mapAccessFunction
 * first tries the six date-part names through datePart. It then tests one name and argument count
 * after another and returns on the first match. On PostgreSQL the pg* helpers add casts so that
 * strict overload resolution finds the built-ins and the vel_* support functions. Every false
 * result leaves out unchanged.
 */
#include "data/sql/function_mapping.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace velmora::sql {

namespace {

using Args = std::vector<SqlArg>;

// Casts to TEXT unless the argument is already known to be text; Unknown and every other type get
// the cast, so text-only PostgreSQL functions accept integer or parameter operands.
QString pgText(const SqlArg& a)
{
    return a.type == ValueType::Text ? a.sql : QStringLiteral("CAST(%1 AS TEXT)").arg(a.sql);
}
QString pgInt(const SqlArg& a)
{
    return a.type == ValueType::Integer ? a.sql : QStringLiteral("CAST(%1 AS INTEGER)").arg(a.sql);
}
QString pgDouble(const SqlArg& a)
{
    // Always casts, even a Real operand, so the expression is exactly double precision whatever
    // numeric type the column has.
    return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(a.sql);
}
// Date-typed arguments pass as they are; anything else goes through PostgreSQL's own timestamp
// parsing, which raises an error on text it cannot read.
QString pgTimestamp(const SqlArg& a)
{
    return a.type == ValueType::Date ? a.sql : QStringLiteral("CAST(%1 AS TIMESTAMP)").arg(a.sql);
}
// The argument of vel_format/vel_cstr on PostgreSQL: one of the overloads
// (timestamp, double precision, text); an expression of unknown type is left for the
// server to resolve (a parameter resolves to text).
QString pgOverloaded(const SqlArg& a)
{
    // Integer, Real, Boolean and any other known type become double precision, the only numeric
    // overload the support functions offer.
    switch (a.type) {
    case ValueType::Date:
    case ValueType::Text:
    case ValueType::Unknown:
        return a.sql;
    default:
        return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(a.sql);
    }
}

// Builds name(arg1, arg2, ...); an empty list gives name().
QString call(const char* name, const QStringList& args)
{
    return QLatin1String(name) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// On a name match with exactly one argument, writes an INTEGER expression and returns true. A
// matching name with any other count returns false, as does an unknown name, and neither touches
// out.
bool datePart(const QString& name, const Args& a, bool pg, MappedFunction* out)
{
    static const struct {
        const char* access;
        const char* strf;
        const char* field;
    } parts[] = {{"YEAR", "%Y", "YEAR"},   {"MONTH", "%m", "MONTH"},   {"DAY", "%d", "DAY"},
                 {"HOUR", "%H", "HOUR"},   {"MINUTE", "%M", "MINUTE"}, {"SECOND", "%S", "SECOND"}};
    for (const auto& p : parts) {
        if (name != QLatin1String(p.access))
            continue;
        if (a.size() != 1)
            return false;
        out->type = ValueType::Integer;
        // On PostgreSQL, EXTRACT can yield a fraction for SECOND, so floor keeps the integer cast
        // from rounding: 12.7 seconds gives 12. The other backend reads the part from strftime's
        // text, e.g. CAST(strftime('%Y', x) AS INTEGER).
        out->sql = pg ? QStringLiteral("CAST(floor(EXTRACT(%1 FROM %2)) AS INTEGER)")
                            .arg(QLatin1String(p.field), pgTimestamp(a[0]))
                      : QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(p.strf), a[0].sql);
        return true;
    }
    return false;
}

} // namespace

// Each test checks the name and argument count together, so a known name with the wrong count
// falls through to later tests and finally to false. On PostgreSQL, arguments are prepared through
// the pg* helpers; elsewhere their SQL is passed as it is.
bool mapAccessFunction(const QString& name, const Args& a, Backend backend, MappedFunction* out)
{
    const bool pg = backend == Backend::PostgreSQL;
    const size_t n = a.size();
    // Fills out and yields true, so each matching branch is a single return.
    auto set = [&](QString sql, ValueType type) {
        out->sql = std::move(sql);
        out->type = type;
        return true;
    };

    // Date parts go first; a date-part name with the wrong count still ends as false, since no
    // later test uses those names.
    if (datePart(name, a, pg, out))
        return true;

    if (name == QLatin1String("LEN") && n == 1)
        return set(pg ? call("length", {pgText(a[0])}) : call("length", {a[0].sql}), ValueType::Integer);
    if ((name == QLatin1String("UCASE") || name == QLatin1String("UPPER")) && n == 1)
        return set(pg ? call("upper", {pgText(a[0])}) : call("vel_ucase", {a[0].sql}), ValueType::Text);
    if ((name == QLatin1String("LCASE") || name == QLatin1String("LOWER")) && n == 1)
        return set(pg ? call("lower", {pgText(a[0])}) : call("vel_lcase", {a[0].sql}), ValueType::Text);
    // MID's 1-based start and optional length map directly onto substr on both backends; without a
    // length the result runs to the end of the text.
    if (name == QLatin1String("MID") && (n == 2 || n == 3)) {
        if (pg) {
            QStringList args{pgText(a[0]), pgInt(a[1])};
            if (n == 3)
                args << pgInt(a[2]);
            return set(call("substr", args), ValueType::Text);
        }
        QStringList args{a[0].sql, a[1].sql};
        if (n == 3)
            args << a[2].sql;
        return set(call("substr", args), ValueType::Text);
    }
    // The other backend spells LEFT as substr from position 1: LEFT(x, 3) becomes substr(x, 1, 3).
    if (name == QLatin1String("LEFT") && n == 2)
        return set(pg ? call("left", {pgText(a[0]), pgInt(a[1])}) : call("substr", {a[0].sql, QStringLiteral("1"), a[1].sql}),
                   ValueType::Text);
    if (name == QLatin1String("RIGHT") && n == 2)
        return set(pg ? call("right", {pgText(a[0]), pgInt(a[1])}) : call("vel_right", {a[0].sql, a[1].sql}),
                   ValueType::Text);
    if (name == QLatin1String("TRIM") && n == 1)
        return set(pg ? call("btrim", {pgText(a[0])}) : call("trim", {a[0].sql}), ValueType::Text);
    if (name == QLatin1String("LTRIM") && n == 1)
        return set(pg ? call("ltrim", {pgText(a[0])}) : call("ltrim", {a[0].sql}), ValueType::Text);
    if (name == QLatin1String("RTRIM") && n == 1)
        return set(pg ? call("rtrim", {pgText(a[0])}) : call("rtrim", {a[0].sql}), ValueType::Text);
    // The result type is the first argument's, or the fallback's when the first is Unknown.
    // COALESCE yields the fallback only where the value is NULL.
    if (name == QLatin1String("NZ") && (n == 1 || n == 2)) {
        ValueType t = a[0].type;
        QString fallback;
        if (n == 2) {
            fallback = a[1].sql;
            if (t == ValueType::Unknown)
                t = a[1].type;
        } else {
            // Nz without a value gives "" or 0 by the column's type.
            fallback = isNumber(t) ? QStringLiteral("0") : QStringLiteral("''");
        }
        return set(call("COALESCE", {a[0].sql, fallback}), t);
    }
    if (name == QLatin1String("VAL") && n == 1)
        return set(call("vel_val", {pg ? pgText(a[0]) : a[0].sql}), ValueType::Real);
    if (name == QLatin1String("STR") && n == 1)
        return set(call("vel_str", {pg ? pgDouble(a[0]) : a[0].sql}), ValueType::Text);
    // Text is already what CSTR yields, so a text argument passes unchanged with no support call.
    if (name == QLatin1String("CSTR") && n == 1 && a[0].type == ValueType::Text)
        return set(a[0].sql, ValueType::Text);
    if (name == QLatin1String("CSTR") && n == 1)
        return set(call("vel_cstr", {pg ? pgOverloaded(a[0]) : a[0].sql}), ValueType::Text);
    // CINT and CLNG share vel_cint, which on PostgreSQL rounds the double before the bigint cast.
    if ((name == QLatin1String("CINT") || name == QLatin1String("CLNG")) && n == 1)
        return set(call("vel_cint", {pg ? pgDouble(a[0]) : a[0].sql}), ValueType::Integer);
    if ((name == QLatin1String("CDBL") || name == QLatin1String("CSNG")) && n == 1)
        return set(pg ? pgDouble(a[0]) : QStringLiteral("CAST(%1 AS REAL)").arg(a[0].sql), ValueType::Real);
    // Both backends keep four decimal places, through NUMERIC(19,4) or round(..., 4), and the
    // result is reported as Real either way.
    if (name == QLatin1String("CCUR") && n == 1)
        return set(pg ? QStringLiteral("CAST(%1 AS NUMERIC(19,4))").arg(a[0].sql)
                      : QStringLiteral("round(CAST(%1 AS REAL), 4)").arg(a[0].sql),
                   ValueType::Real);
    // A value already typed Date passes through; anything else goes to vel_cdate, which on
    // PostgreSQL yields NULL for text it cannot read.
    if ((name == QLatin1String("CDATE") || name == QLatin1String("CVDATE")) && n == 1) {
        if (a[0].type == ValueType::Date)
            return set(a[0].sql, ValueType::Date);
        return set(call("vel_cdate", {pg ? pgText(a[0]) : a[0].sql}), ValueType::Date);
    }
    // Any nonzero value gives 1 and zero gives 0; a NULL makes the comparison unknown and so also
    // gives 0.
    if (name == QLatin1String("CBOOL") && n == 1)
        return set(QStringLiteral("(CASE WHEN %1 <> 0 THEN 1 ELSE 0 END)").arg(a[0].sql), ValueType::Boolean);
    // On PostgreSQL, INT floors toward minus infinity while FIX truncates toward zero: for -2.5,
    // INT gives -3 and FIX gives -2, and for 2.5 both give 2.
    if (name == QLatin1String("INT") && n == 1)
        return set(pg ? QStringLiteral("CAST(floor(%1) AS BIGINT)").arg(pgDouble(a[0])) : call("vel_int", {a[0].sql}),
                   ValueType::Integer);
    if (name == QLatin1String("FIX") && n == 1)
        return set(pg ? QStringLiteral("CAST(trunc(%1) AS BIGINT)").arg(pgDouble(a[0]))
                      : QStringLiteral("CAST(%1 AS INTEGER)").arg(a[0].sql),
                   ValueType::Integer);
    // ABS keeps the argument's type, falling back to Real when that is Unknown.
    if (name == QLatin1String("ABS") && n == 1)
        return set(call("abs", {a[0].sql}), a[0].type == ValueType::Unknown ? ValueType::Real : a[0].type);
    // PostgreSQL's round takes a digit count only for numeric, so the value goes through NUMERIC
    // and back to double precision to stay Real.
    if (name == QLatin1String("ROUND") && (n == 1 || n == 2)) {
        if (pg) {
            QStringList args{QStringLiteral("CAST(%1 AS NUMERIC)").arg(a[0].sql)};
            if (n == 2)
                args << pgInt(a[1]);
            return set(QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(call("round", args)), ValueType::Real);
        }
        QStringList args{a[0].sql};
        if (n == 2)
            args << a[1].sql;
        return set(call("round", args), ValueType::Real);
    }
    if (name == QLatin1String("SGN") && n == 1)
        return set(pg ? QStringLiteral("CAST(sign(%1) AS INTEGER)").arg(pgDouble(a[0])) : call("vel_sgn", {a[0].sql}),
                   ValueType::Integer);
    // The position is 1-based and 0 means not found, so INSTR('Abc', 'B') gives 2.
    if (name == QLatin1String("INSTR") && n == 2) {
        // Access compares text without regard to case.
        return set(pg ? call("strpos", {call("lower", {pgText(a[0])}), call("lower", {pgText(a[1])})})
                      : call("instr", {call("vel_lcase", {a[0].sql}), call("vel_lcase", {a[1].sql})}),
                   ValueType::Integer);
    }
    // The three-argument form puts the start position first; vel_instr does the case folding and
    // the offset into the whole text.
    if (name == QLatin1String("INSTR") && n == 3)
        return set(pg ? call("vel_instr", {pgInt(a[0]), pgText(a[1]), pgText(a[2])})
                      : call("vel_instr", {a[0].sql, a[1].sql, a[2].sql}),
                   ValueType::Integer);
    if (name == QLatin1String("SPACE") && n == 1)
        return set(pg ? call("repeat", {QStringLiteral("' '"), pgInt(a[0])}) : call("vel_space", {a[0].sql}),
                   ValueType::Text);
    if (name == QLatin1String("REPLACE") && n == 3)
        return set(pg ? call("replace", {pgText(a[0]), pgText(a[1]), pgText(a[2])})
                      : call("replace", {a[0].sql, a[1].sql, a[2].sql}),
                   ValueType::Text);
    // Unlike CSTR, FORMAT without a pattern sends text through vel_cstr too, with no pass-through
    // shortcut.
    if (name == QLatin1String("FORMAT") && n == 1)
        return set(call("vel_cstr", {pg ? pgOverloaded(a[0]) : a[0].sql}), ValueType::Text);
    if (name == QLatin1String("FORMAT") && n == 2)
        return set(call("vel_format", {pg ? pgOverloaded(a[0]) : a[0].sql, pg ? pgText(a[1]) : a[1].sql}),
                   ValueType::Text);
    // Both backends give local time to whole seconds, through LOCALTIMESTAMP(0) or a strftime
    // pattern without fractions.
    if (name == QLatin1String("NOW") && n == 0)
        return set(pg ? QStringLiteral("LOCALTIMESTAMP(0)")
                      : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"),
                   ValueType::Date);
    if (name == QLatin1String("DATE") && n == 0)
        return set(pg ? QStringLiteral("CAST(CURRENT_DATE AS TIMESTAMP)")
                      : QStringLiteral("strftime('%Y-%m-%d 00:00:00', 'now', 'localtime')"),
                   ValueType::Date);
    // A time alone sits on the zero date 1899-12-30. normalizeAccessDate uses the same date for a
    // time-only literal, and vel_cstr and vel_format_date print it as a bare time.
    if (name == QLatin1String("TIME") && n == 0)
        return set(pg ? QStringLiteral("(TIMESTAMP '1899-12-30 00:00:00' + LOCALTIME(0))")
                      : QStringLiteral("strftime('1899-12-30 %H:%M:%S', 'now', 'localtime')"),
                   ValueType::Date);
    // Both day-of-week sources count Sunday as 0, so adding 1 gives Sunday 1 through Saturday 7.
    if (name == QLatin1String("WEEKDAY") && n == 1)
        return set(pg ? QStringLiteral("(CAST(EXTRACT(DOW FROM %1) AS INTEGER) + 1)").arg(pgTimestamp(a[0]))
                      : QStringLiteral("(CAST(strftime('%w', %1) AS INTEGER) + 1)").arg(a[0].sql),
                   ValueType::Integer);
    if (name == QLatin1String("DATEADD") && n == 3)
        return set(pg ? call("vel_dateadd", {pgText(a[0]), pgDouble(a[1]), pgTimestamp(a[2])})
                      : call("vel_dateadd", {a[0].sql, a[1].sql, a[2].sql}),
                   ValueType::Date);
    // A fourth argument is accepted but not passed on; only the interval and the two dates reach
    // vel_datediff.
    if (name == QLatin1String("DATEDIFF") && (n == 3 || n == 4))
        return set(pg ? call("vel_datediff", {pgText(a[0]), pgTimestamp(a[1]), pgTimestamp(a[2])})
                      : call("vel_datediff", {a[0].sql, a[1].sql, a[2].sql}),
                   ValueType::Integer);
    // As with DATEDIFF, a third argument is accepted and dropped.
    if (name == QLatin1String("DATEPART") && (n == 2 || n == 3))
        return set(pg ? call("vel_datepart", {pgText(a[0]), pgTimestamp(a[1])})
                      : call("vel_datepart", {a[0].sql, a[1].sql}),
                   ValueType::Integer);
    // Both branches start from January 1 of the year, then add months minus 1 and days minus 1.
    // For (2024, 13, 1) that gives 2025-01-01; for (2024, 3, 0) it gives 2024-03-01 minus one day,
    // 2024-02-29.
    if (name == QLatin1String("DATESERIAL") && n == 3) {
        // Access carries month and day overflow into the next unit (month 13 is January).
        if (pg)
            return set(QStringLiteral("CAST(make_date(%1, 1, 1) + (%2 - 1) * INTERVAL '1 month' + (%3 - 1) * INTERVAL '1 day' AS TIMESTAMP)")
                           .arg(pgInt(a[0]), pgInt(a[1]), pgInt(a[2])),
                       ValueType::Date);
        // printf pads the year to four digits for strftime, and (m - 1) || ' months' builds
        // modifiers such as '12 months' or '-1 days'.
        return set(QStringLiteral("strftime('%Y-%m-%d 00:00:00', printf('%04d-01-01', %1), (%2 - 1) || ' months', (%3 - 1) || ' days')")
                       .arg(a[0].sql, a[1].sql, a[2].sql),
                   ValueType::Date);
    }
    // CHR(65) gives 'A'; ASC returns the code of the first character, so ASC('Abc') gives 65.
    if (name == QLatin1String("CHR") && n == 1)
        return set(pg ? call("chr", {pgInt(a[0])}) : call("char", {a[0].sql}), ValueType::Text);
    if (name == QLatin1String("ASC") && n == 1)
        return set(pg ? call("ascii", {pgText(a[0])}) : call("unicode", {a[0].sql}), ValueType::Integer);
    return false;
}

// Accepts an optional date in one of three layouts, then an optional time with optional seconds
// and AM/PM. The layouts are year first with - or /, month/day/year with a two- or four-digit
// year, or month-day-year with a four-digit year.
QString normalizeAccessDate(const QString& literal)
{
    static const QRegularExpression re(QStringLiteral(
        "^(?:(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})|(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})|(\\d{1,2})-(\\d{1,2})-(\\d{4}))?"
        "\\s*(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?)?$"));
    const QString s = literal.trimmed();
    if (s.isEmpty())
        return {};
    const auto m = re.match(s);
    if (!m.hasMatch())
        return {};
    // Without a date the value sits on 1899-12-30, so '3:30 PM' gives '1899-12-30 15:30:00'.
    int y = 1899, mo = 12, d = 30;
    if (!m.captured(1).isEmpty()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else if (!m.captured(4).isEmpty()) {
        // #mm/dd/yyyy#: Access reads a date literal the US way, whatever the locale.
        mo = m.captured(4).toInt();
        d = m.captured(5).toInt();
        y = m.captured(6).toInt();
        // Two-digit years below 30 fall in the 2000s and the rest in the 1900s: 05 gives 2005 and
        // 45 gives 1945.
        if (m.captured(6).size() == 2)
            y += y < 30 ? 2000 : 1900;
    } else if (!m.captured(7).isEmpty()) {
        mo = m.captured(7).toInt();
        d = m.captured(8).toInt();
        y = m.captured(9).toInt();
    } else if (m.captured(10).isEmpty()) {
        return {};
    }
    // Without a time the value is midnight, so '2024-03-05' gives '2024-03-05 00:00:00'.
    int h = 0, mi = 0, sec = 0;
    if (!m.captured(10).isEmpty()) {
        h = m.captured(10).toInt();
        mi = m.captured(11).toInt();
        sec = m.captured(12).toInt();
        const QString ampm = m.captured(13).toUpper();
        // 12 PM stays 12 and 12 AM becomes 0; an hour above 12 with PM is kept as written.
        if (ampm == QLatin1String("PM") && h < 12)
            h += 12;
        else if (ampm == QLatin1String("AM") && h == 12)
            h = 0;
    }
    // QDate and QTime reject impossible values such as month 13, February 30 or hour 24, and the
    // literal is then refused with empty text.
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (!date.isValid() || !time.isValid())
        return {};
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace velmora::sql
