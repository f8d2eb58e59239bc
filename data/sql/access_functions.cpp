/*
 * Access-style text helpers for the SQL layer: formatting, str, cstr, val, cint and the dateAdd,
 * dateDiff and datePart family, with Spanish day and month names, comma decimals and dot
 * thousands. format() picks a path by the value's type. Dates go to formatDate. Numbers and
 * numeric text go to formatNumber when the pattern looks numeric; otherwise they go to formatDate
 * as a day count from 30/12/1899. formatDate walks the pattern token by token, while formatNumber
 * splits it into sections and a digit core. parseDate accepts ISO and day-first text and returns
 * UTC date-times.
 */
#include "data/sql/access_functions.h"

#include <QRegularExpression>

#include <cmath>

namespace velmora::sql::access {

namespace {

// Indexed by sundayIndex (0 = Sunday) and by month − 1.
const char* const kDays[] = {"domingo", "lunes", "martes", "miércoles", "jueves", "viernes", "sábado"};
const char* const kDaysShort[] = {"dom", "lun", "mar", "mié", "jue", "vie", "sáb"};
const char* const kMonths[] = {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                               "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
const char* const kMonthsShort[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"};

// Zero-padded to two digits: 7 gives "07".
QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// 0 = Sunday, as Access counts by default.
int sundayIndex(const QDate& d)
{
    // Qt numbers Monday 1 to Sunday 7; % 7 maps Sunday to 0 and leaves the rest, so Saturday is 6.
    return d.dayOfWeek() % 7;
}

// Named formats, matched case-insensitively, become a pattern that goes back into formatDate. An
// unknown name gives empty text, which formatDate takes to mean the pattern is not a name.
QString namedDateFormat(const QString& name, const QDateTime& v)
{
    const QString n = name.toLower();
    if (n == QLatin1String("general date")) {
        // General date leaves out a midnight time, and leaves out the date when it is 30/12/1899,
        // the origin of the day count, showing only the time.
        if (v.time() == QTime(0, 0))
            return formatDate(v, QStringLiteral("dd/mm/yyyy"));
        if (v.date() == QDate(1899, 12, 30))
            return formatDate(v, QStringLiteral("hh:nn:ss"));
        return formatDate(v, QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    if (n == QLatin1String("long date"))
        return formatDate(v, QStringLiteral("dddd, d \"de\" mmmm \"de\" yyyy"));
    if (n == QLatin1String("medium date"))
        return formatDate(v, QStringLiteral("dd-mmm-yy"));
    if (n == QLatin1String("short date"))
        return formatDate(v, QStringLiteral("dd/mm/yyyy"));
    if (n == QLatin1String("long time"))
        return formatDate(v, QStringLiteral("hh:nn:ss"));
    if (n == QLatin1String("medium time"))
        return formatDate(v, QStringLiteral("hh:nn AM/PM"));
    if (n == QLatin1String("short time"))
        return formatDate(v, QStringLiteral("hh:nn"));
    return {};
}

// Decides between number and date formatting: a named number format, or any 0 or # in the pattern.
// So "dd/mm/yyyy" is a date pattern and "0.00" a number one.
bool isNumberPattern(const QString& p)
{
    static const QStringList named = {QStringLiteral("general number"), QStringLiteral("currency"),
                                      QStringLiteral("euro"),           QStringLiteral("fixed"),
                                      QStringLiteral("standard"),       QStringLiteral("percent"),
                                      QStringLiteral("yes/no"),         QStringLiteral("true/false"),
                                      QStringLiteral("on/off")};
    return named.contains(p.toLower()) || p.contains(QLatin1Char('0')) || p.contains(QLatin1Char('#'));
}

// Half away from zero after a tolerance, as qRound does, so that 2.675 rounds to 2.68
// the way the decimal arithmetic of PostgreSQL does.
QString fixedDigits(double v, int decimals)
{
    // The sign is dropped and left to the caller. For 2.675 with 2 decimals: scaled is 267.4999…,
    // plus 0.5 plus about 2.7e-7 floors to 268, giving "2.68". The result uses '.' as its decimal
    // point.
    const double scale = std::pow(10.0, decimals);
    double scaled = std::fabs(v) * scale;
    scaled = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled));
    QString digits = QString::number(scaled, 'f', 0);
    if (decimals > 0) {
        // Pads so that one integer digit remains: 0.05 with 2 decimals gives "5", then "005", then
        // "0.05".
        while (digits.size() <= decimals)
            digits.prepend(QLatin1Char('0'));
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    }
    return digits;
}

// Drops every double quote and keeps the character after a backslash as it is: "kg" in quotes
// gives kg, and \% gives %.
QString unquoteLiteral(const QString& s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"'))
            continue;
        if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            out += s.at(++i);
            continue;
        }
        out += c;
    }
    return out;
}

// Fifteen significant digits, an upper-case exponent, and the point swapped for the given
// separator: 1234.5 with ',' gives "1234,5".
QString generalNumber(double v, QChar decimal)
{
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    if (decimal != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), decimal);
    return s;
}

} // namespace

// Fixed-width year-first text, which sorts in date order.
QString storedDate(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> parseDate(const QString& textIn)
{
    const QString text = textIn.trimmed();
    // ISO text with an optional time, optional seconds and an optional fraction, which is matched
    // but not kept.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    // Day-first text with / or - between parts, and a two- or four-digit year.
    static const QRegularExpression es(QStringLiteral(
        "^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    int y, m, d;
    QRegularExpressionMatch match = iso.match(text);
    if (match.hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
    } else {
        match = es.match(text);
        if (!match.hasMatch())
            return std::nullopt;
        d = match.captured(1).toInt();
        m = match.captured(2).toInt();
        y = match.captured(3).toInt();
        // Two-digit years 00–29 become 20xx and 30–99 become 19xx: "05/03/29" is 2029, "05/03/30"
        // is 1930.
        if (match.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
    }
    const QDate date(y, m, d);
    // Time groups that did not match capture empty text, which toInt turns into 0, so a date alone
    // is midnight.
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // Out-of-range parts such as 31/02 give an invalid QDate and so nullopt, with no rollover into
    // the next month.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString formatDate(const QDateTime& v, const QString& pattern)
{
    if (const QString named = namedDateFormat(pattern, v); !named.isEmpty())
        return named;
    const QDate date = v.date();
    const QTime time = v.time();
    // Checked over the whole pattern before the loop, so in "hh:nn AM/PM" the hours already come
    // out in 12-hour form.
    const bool twelveHour = pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
                            || pattern.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    QString out;
    QChar lastUnit; // last date/time letter written, for m-after-h
    const int n = pattern.size();
    for (int i = 0; i < n;) {
        const QChar c = pattern.at(i);
        // Quoted text is copied as it is; an unclosed quote copies to the end of the pattern.
        if (c == QLatin1Char('"')) {
            const int close = pattern.indexOf(QLatin1Char('"'), i + 1);
            out += pattern.mid(i + 1, (close < 0 ? n : close) - i - 1);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            out += pattern.at(i + 1);
            i += 2;
            continue;
        }
        // The case of the first letter sets the case of the output: "am/pm" in the afternoon gives
        // "pm".
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            const QString word = time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            out += pattern.at(i).isLower() ? word.toLower() : word;
            i += 5;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const QString word = time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            out += pattern.at(i).isLower() ? word.toLower() : word;
            i += 3;
            continue;
        }
        const QChar lc = c.toLower();
        if (!QStringLiteral("dmyhnswq").contains(lc)) {
            out += c;
            ++i;
            continue;
        }
        // A run of one letter in any case is a single token: "dddd" has length 4, "Dd" length 2.
        int len = 1;
        while (i + len < n && pattern.at(i + len).toLower() == lc)
            ++len;
        i += len;
        if (lc == QLatin1Char('d')) {
            if (len == 1)
                out += QString::number(date.day());
            else if (len == 2)
                out += two(date.day());
            else if (len == 3)
                out += QString::fromUtf8(kDaysShort[sundayIndex(date)]);
            else
                out += QString::fromUtf8(kDays[sundayIndex(date)]);
        } else if (lc == QLatin1Char('m')) {
            // After an hour, or before seconds, m is the minute.
            int k = i;
            // Skips literal characters to find the next date or time letter. In "hh:mm" the last
            // unit is h and in "mm:ss" the next letter is s, so both give minutes; in "dd/mm/yyyy"
            // it is the month.
            while (k < n && !QStringLiteral("dmyhnswq").contains(pattern.at(k).toLower()))
                ++k;
            // Runs of three or more are always month names, even after an hour.
            const bool minute = len <= 2
                                && (lastUnit == QLatin1Char('h') || (k < n && pattern.at(k).toLower() == QLatin1Char('s')));
            if (minute)
                out += len == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (len == 1)
                out += QString::number(date.month());
            else if (len == 2)
                out += two(date.month());
            else if (len == 3)
                out += QString::fromUtf8(kMonthsShort[date.month() - 1]);
            else
                out += QString::fromUtf8(kMonths[date.month() - 1]);
        } else if (lc == QLatin1Char('y')) {
            // A single y is the day of the year, yy the last two digits of the year, and three or
            // more the full year.
            if (len == 1)
                out += QString::number(date.dayOfYear());
            else if (len == 2)
                out += two(date.year() % 100);
            else
                out += QString::number(date.year());
        } else if (lc == QLatin1Char('h')) {
            int h = time.hour();
            // 12-hour form: hour 0 shows as 12, 13 as 1, and 12 stays 12.
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += len == 1 ? QString::number(h) : two(h);
        } else if (lc == QLatin1Char('n')) {
            out += len == 1 ? QString::number(time.minute()) : two(time.minute());
        } else if (lc == QLatin1Char('s')) {
            out += len == 1 ? QString::number(time.second()) : two(time.second());
        } else if (lc == QLatin1Char('w')) {
            // A single w is the weekday, 1 for Sunday to 7; ww or longer is datePart's week of the
            // year.
            out += QString::number(len == 1 ? sundayIndex(date) + 1 : *datePart(QStringLiteral("ww"), v));
        } else if (lc == QLatin1Char('q')) {
            out += QString::number((date.month() - 1) / 3 + 1);
        }
        lastUnit = lc;
    }
    return out;
}

QString formatNumber(double v, const QString& patternIn)
{
    // Named formats either return at once (general number and the yes/no family) or become a
    // pattern that runs through the section code below.
    const QString named = patternIn.toLower();
    QString pattern = patternIn;
    if (named == QLatin1String("general number"))
        return generalNumber(v, QLatin1Char(','));
    if (named == QLatin1String("currency") || named == QLatin1String("euro"))
        pattern = QStringLiteral("#,##0.00 €");
    else if (named == QLatin1String("fixed"))
        pattern = QStringLiteral("0.00");
    else if (named == QLatin1String("standard"))
        pattern = QStringLiteral("#,##0.00");
    else if (named == QLatin1String("percent"))
        pattern = QStringLiteral("0.00%");
    else if (named == QLatin1String("yes/no"))
        return v != 0 ? QStringLiteral("Sí") : QStringLiteral("No");
    else if (named == QLatin1String("true/false"))
        return v != 0 ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    else if (named == QLatin1String("on/off"))
        return v != 0 ? QStringLiteral("Activado") : QStringLiteral("Desactivado");

    // Up to three sections: positive;negative;zero. A non-empty negative section replaces the
    // minus sign, so −5 under "0;(0)" gives "(5)".
    const QStringList sections = pattern.split(QLatin1Char(';'));
    QString section = sections.value(0);
    bool sign = v < 0;
    if (v < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        sign = false;
    } else if (v == 0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }
    static const QString placeholders = QStringLiteral("0#");
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i) {
        if (placeholders.contains(section.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section with no 0 or # is literal text: 0 under 0;-0;"cero" gives cero.
    if (first < 0)
        return unquoteLiteral(section);
    // A leading "." or "," belongs to the number part.
    while (first > 0 && (section.at(first - 1) == QLatin1Char('.') || section.at(first - 1) == QLatin1Char(',')))
        --first;
    const QString prefix = unquoteLiteral(section.left(first));
    const QString suffix = unquoteLiteral(section.mid(last + 1));
    const QString core = section.mid(first, last - first + 1);
    double x = std::fabs(v);
    if (section.contains(QLatin1Char('%')))
        x *= 100;
    const int dot = core.indexOf(QLatin1Char('.'));
    const QString intPat = dot < 0 ? core : core.left(dot);
    const QString fracPat = dot < 0 ? QString() : core.mid(dot + 1);
    // Any ',' in the integer part turns on grouping. The output uses '.' for thousands and ',' for
    // decimals, swapping the roles the pattern gives them.
    const bool thousands = intPat.contains(QLatin1Char(','));
    // For "#,##0.0#": minInt is 1, maxDec 2 and minDec 1.
    const int minInt = int(intPat.count(QLatin1Char('0')));
    const int maxDec = int(fracPat.count(QLatin1Char('0')) + fracPat.count(QLatin1Char('#')));
    const int minDec = int(fracPat.count(QLatin1Char('0')));
    const QString digits = fixedDigits(x, maxDec);
    QString intDigits = maxDec > 0 ? digits.section(QLatin1Char('.'), 0, 0) : digits;
    QString frac = maxDec > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    // Optional # decimals lose trailing zeros down to minDec: 2.5 under "0.0#" rounds to "2.50"
    // and prints "2,5".
    while (frac.size() > minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // With no required integer digit, a zero integer part disappears: 0.5 under "#.00" gives
    // ",50".
    if (intDigits == QLatin1String("0") && minInt == 0)
        intDigits.clear();
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (thousands) {
        // Dots every three digits from the right: 1234567 gives "1.234.567".
        for (int i = int(intDigits.size()) - 3; i > 0; i -= 3)
            intDigits.insert(i, QLatin1Char('.'));
    }
    QString number = intDigits;
    if (!frac.isEmpty())
        number += QLatin1Char(',') + frac;
    // A value that rounds to all zeros loses its minus sign: −0.001 under "0.00" gives "0,00".
    const bool allZero = !QString(intDigits + frac).contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (sign && !allZero ? QStringLiteral("-") : QString()) + prefix + number + suffix;
}

QString format(const QVariant& value, const QString& pattern)
{
    // Null or invalid values give empty text whatever the pattern.
    if (value.isNull() || !value.isValid())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return formatDate(value.toDateTime(), pattern);
    if (value.metaType().id() == QMetaType::QDate)
        return formatDate(QDateTime(value.toDate(), QTime(0, 0), Qt::UTC), pattern);
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        // Text that parses as a date is formatted as a date unless the pattern is numeric; numeric
        // text under a numeric pattern becomes a number.
        if (const auto d = parseDate(text); d && !isNumberPattern(pattern))
            return formatDate(*d, pattern);
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (ok && isNumberPattern(pattern))
            return formatNumber(number, pattern);
        // > and < upper-case or lower-case text that none of the checks above has taken.
        if (pattern == QLatin1String(">"))
            return text.toUpper();
        if (pattern == QLatin1String("<"))
            return text.toLower();
        // Other numeric text is read as a day count, as for numbers below: 1.5 is 31/12/1899
        // 12:00.
        if (ok)
            return formatDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addSecs(qint64(std::llround(number * 86400))), pattern);
        return text;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    if (isNumberPattern(pattern))
        return formatNumber(number, pattern);
    // A number under a date pattern is a day count from 30/12/1899, as Access keeps dates.
    return formatDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addSecs(qint64(std::llround(number * 86400))),
                      pattern);
}

QString str(double value)
{
    // A leading space takes the place of a plus sign, and decimals use '.': 3.5 gives " 3.5", −3.5
    // gives "-3.5".
    return (value >= 0 ? QStringLiteral(" ") : QString()) + generalNumber(value, QLatin1Char('.'));
}

QString cstr(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // Date-times use General Date, text passes through, booleans give 1 or 0, and other numbers
    // use comma decimals.
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return format(value, QStringLiteral("General Date"));
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? generalNumber(d, QLatin1Char(',')) : value.toString();
}

double val(const QString& text)
{
    QString compact = text;
    // Blanks anywhere are removed first, so "1 2 3" reads as 123. Then the longest numeric prefix
    // is parsed: "12abc" gives 12, and text with no leading number gives 0.
    compact.remove(QRegularExpression(QStringLiteral("[ \\t\\r\\n]")));
    static const QRegularExpression re(QStringLiteral("^[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?"));
    const auto m = re.match(compact);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

qint64 cint(double value)
{
    // nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5
    // gives 2, 3.5 gives 4.
    return qint64(std::nearbyint(value));
}

std::optional<QDateTime> dateAdd(const QString& intervalIn, double number, const QDateTime& date)
{
    const QString interval = intervalIn.trimmed().toLower();
    // The count is rounded to whole units first, halves away from zero: adding 1.5 days adds 2.
    const qint64 n = std::llround(number);
    if (interval == QLatin1String("yyyy"))
        return date.addYears(int(n));
    if (interval == QLatin1String("q"))
        return date.addMonths(int(n * 3));
    // addMonths keeps the day when it can and otherwise moves back to the month's last day: 31/01
    // plus one month is the end of February.
    if (interval == QLatin1String("m"))
        return date.addMonths(int(n));
    // y, d and w all add plain days.
    if (interval == QLatin1String("y") || interval == QLatin1String("d") || interval == QLatin1String("w"))
        return date.addDays(n);
    if (interval == QLatin1String("ww"))
        return date.addDays(n * 7);
    if (interval == QLatin1String("h"))
        return date.addSecs(n * 3600);
    if (interval == QLatin1String("n"))
        return date.addSecs(n * 60);
    if (interval == QLatin1String("s"))
        return date.addSecs(n);
    return std::nullopt;
}

std::optional<qint64> dateDiff(const QString& intervalIn, const QDateTime& from, const QDateTime& to)
{
    const QString interval = intervalIn.trimmed().toLower();
    const QDate a = from.date(), b = to.date();
    // Re-stamped as UTC, so the seconds count ignores time zones and daylight-saving changes.
    auto secs = [](const QDateTime& d) { return QDateTime(d.date(), d.time(), Qt::UTC).toSecsSinceEpoch(); };
    // Rounds toward minus infinity, so hour and minute boundaries count the same before 1970:
    // floorDiv(-1, 3600) is −1.
    auto floorDiv = [](qint64 x, qint64 y) { return x >= 0 ? x / y : -((-x + y - 1) / y); };
    // Counts calendar boundaries crossed, not whole periods: 31/12/2023 to 01/01/2024 is 1 year.
    if (interval == QLatin1String("yyyy"))
        return b.year() - a.year();
    if (interval == QLatin1String("q"))
        return (b.year() * 4 + (b.month() - 1) / 3) - (a.year() * 4 + (a.month() - 1) / 3);
    if (interval == QLatin1String("m"))
        return (b.year() * 12 + b.month()) - (a.year() * 12 + a.month());
    if (interval == QLatin1String("y") || interval == QLatin1String("d"))
        return a.daysTo(b);
    // w counts whole weeks, truncating toward zero: 13 days is 1, −13 days is −1.
    if (interval == QLatin1String("w"))
        return a.daysTo(b) / 7;
    // ww moves both dates back to their own Sunday and counts the weeks between those Sundays.
    if (interval == QLatin1String("ww"))
        return a.addDays(-sundayIndex(a)).daysTo(b.addDays(-sundayIndex(b))) / 7;
    if (interval == QLatin1String("h"))
        return floorDiv(secs(to), 3600) - floorDiv(secs(from), 3600);
    if (interval == QLatin1String("n"))
        return floorDiv(secs(to), 60) - floorDiv(secs(from), 60);
    if (interval == QLatin1String("s"))
        return secs(to) - secs(from);
    return std::nullopt;
}

std::optional<int> datePart(const QString& intervalIn, const QDateTime& v)
{
    const QString interval = intervalIn.trimmed().toLower();
    const QDate d = v.date();
    if (interval == QLatin1String("yyyy"))
        return d.year();
    if (interval == QLatin1String("q"))
        return (d.month() - 1) / 3 + 1;
    if (interval == QLatin1String("m"))
        return d.month();
    if (interval == QLatin1String("y"))
        return d.dayOfYear();
    if (interval == QLatin1String("d"))
        return d.day();
    if (interval == QLatin1String("w"))
        return sundayIndex(d) + 1;
    // If 1 January is a Saturday (index 6), 2 January gives (1 + 6) / 7 + 1 = week 2.
    if (interval == QLatin1String("ww")) // the week holding 1 January is week 1
        return (d.dayOfYear() - 1 + sundayIndex(QDate(d.year(), 1, 1))) / 7 + 1;
    if (interval == QLatin1String("h"))
        return v.time().hour();
    if (interval == QLatin1String("n"))
        return v.time().minute();
    if (interval == QLatin1String("s"))
        return v.time().second();
    return std::nullopt;
}

} // namespace velmora::sql::access
