/*
 * Registers Access-style scalar functions under vel_ names on an SQLite connection. Each function
 * reads its SQLite arguments through small converters, passes the work to the access:: helpers, Qt
 * or the C math library, and returns text, an integer or a real. Dates travel as stored text, so
 * date results go back through access::storedDate. Most functions return SQL NULL as soon as a
 * checked argument is NULL.
 */
#include "data/sql/access_functions.h"
#include "data/sql/backend_functions.h"

#include <QByteArray>

#include <sqlite3.h>

#include <cmath>

namespace velmora::sql {

namespace {

QString text(sqlite3_value* v)
{
    // sqlite3_value_bytes is called after sqlite3_value_text, so it gives the length of the UTF-8
    // text. A NULL value yields a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A stored date (text) or a number of days from 30/12/1899.
std::optional<QDateTime> dateArg(sqlite3_value* v)
{
    // A number counts whole days, and its fraction is the time of day rounded to the second: 1.5
    // gives 31/12/1899 12:00 UTC. NULL and blob arguments give no date.
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        return access::parseDate(text(v));
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
            .addSecs(qint64(std::llround(sqlite3_value_double(v) * 86400)));
    default:
        return std::nullopt;
    }
}

QVariant variantArg(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(text(v));
    default:
        return {};
    }
}

// Expects the enclosing function's parameters to be named ctx and argv. It returns SQL NULL from
// that function when argument i is NULL.
#define NULL_IN_NULL_OUT(i)              \
    if (isNull(argv[i])) {               \
        sqlite3_result_null(ctx);        \
        return;                          \
    }

void fnUcase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    resultText(ctx, text(argv[0]).toUpper());
}
void fnLcase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    resultText(ctx, text(argv[0]).toLower());
}
void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    NULL_IN_NULL_OUT(1)
    const qint64 n = sqlite3_value_int64(argv[1]);
    // A count of zero or less gives empty text, not NULL.
    resultText(ctx, n <= 0 ? QString() : text(argv[0]).right(n));
}
void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    sqlite3_result_double(ctx, access::val(text(argv[0])));
}
void fnStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    resultText(ctx, access::str(sqlite3_value_double(argv[0])));
}
void fnCstr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    const QVariant v = variantArg(argv[0]);
    // A stored date is text; CStr writes it the way dates are shown.
    if (v.metaType().id() == QMetaType::QString) {
        // Text is rewritten only when it both parses as a date and contains '-', such as a stored
        // 'yyyy-MM-dd hh:mm:ss' value. Other text goes to cstr unchanged.
        if (const auto d = access::parseDate(v.toString()); d && v.toString().contains(QLatin1Char('-'))) {
            resultText(ctx, access::cstr(QVariant(*d)));
            return;
        }
    }
    resultText(ctx, access::cstr(v));
}
void fnCint(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    sqlite3_result_int64(ctx, access::cint(sqlite3_value_double(argv[0])));
}
void fnCdate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    const auto d = dateArg(argv[0]);
    if (!d) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, access::storedDate(*d));
}
void fnInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // floor rounds toward minus infinity, so -1.5 gives -2 and 1.5 gives 1.
    NULL_IN_NULL_OUT(0)
    sqlite3_result_int64(ctx, qint64(std::floor(sqlite3_value_double(argv[0]))));
}
void fnSgn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    const double d = sqlite3_value_double(argv[0]);
    sqlite3_result_int(ctx, d > 0 ? 1 : d < 0 ? -1 : 0);
}
void fnInstr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    NULL_IN_NULL_OUT(1)
    NULL_IN_NULL_OUT(2)
    const qint64 start = sqlite3_value_int64(argv[0]);
    const QString haystack = text(argv[1]);
    // start is 1-based and may be one past the end; outside that range the result is 0. Example:
    // InStr(2, 'abcabc', 'A') searches from index 1, finds index 3 ignoring case, and returns 4.
    if (start < 1 || start > haystack.size() + 1) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype at = haystack.indexOf(text(argv[2]), start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
}
void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    const qint64 n = sqlite3_value_int64(argv[0]);
    // The count is clamped to the range 0 to 1<<20 before the string is built, so a negative count
    // gives empty text.
    resultText(ctx, QString(int(std::clamp<qint64>(n, 0, 1 << 20)), QLatin1Char(' ')));
}
void fnFormat(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    resultText(ctx, access::format(variantArg(argv[0]), text(argv[1])));
}
void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1)
    NULL_IN_NULL_OUT(2)
    const auto d = dateArg(argv[2]);
    // argv[0] names the interval. An unreadable date, or no result from dateAdd, gives NULL.
    const auto r = d ? access::dateAdd(text(argv[0]), sqlite3_value_double(argv[1]), *d) : std::nullopt;
    if (!r) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, access::storedDate(*r));
}
void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1)
    NULL_IN_NULL_OUT(2)
    const auto a = dateArg(argv[1]);
    const auto b = dateArg(argv[2]);
    // Both dates must be readable. They are passed to access::dateDiff in argument order.
    const auto r = a && b ? access::dateDiff(text(argv[0]), *a, *b) : std::nullopt;
    if (!r) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, *r);
}
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(1)
    const auto d = dateArg(argv[1]);
    const auto r = d ? access::datePart(text(argv[0]), *d) : std::nullopt;
    if (!r) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, *r);
}
void fnPower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NULL_IN_NULL_OUT(0)
    NULL_IN_NULL_OUT(1)
    sqlite3_result_double(ctx, std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

} // namespace

void registerSqliteFunctions(sqlite3* db)
{
    if (!db)
        return;
    const struct {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    } functions[] = {
        {"vel_ucase", 1, fnUcase},       {"vel_lcase", 1, fnLcase},       {"vel_right", 2, fnRight},
        {"vel_val", 1, fnVal},           {"vel_str", 1, fnStr},           {"vel_cstr", 1, fnCstr},
        {"vel_cint", 1, fnCint},         {"vel_cdate", 1, fnCdate},       {"vel_int", 1, fnInt},
        {"vel_sgn", 1, fnSgn},           {"vel_instr", 3, fnInstr},       {"vel_space", 1, fnSpace},
        {"vel_format", 2, fnFormat},     {"vel_dateadd", 3, fnDateAdd},   {"vel_datediff", 3, fnDateDiff},
        {"vel_datepart", 2, fnDatePart}, {"vel_power", 2, fnPower},
    };
    // Each name is registered with a fixed argument count, so SQLite rejects a call with any other
    // count. SQLITE_DETERMINISTIC tells SQLite that equal arguments always give equal results.
    for (const auto& f : functions)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, f.fn, nullptr,
                                   nullptr, nullptr);
}

} // namespace velmora::sql
