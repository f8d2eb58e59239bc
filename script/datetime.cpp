/*
 * Converts between TDateTime doubles and calendar dates, times, QDateTime values and formatted
 * text. Every decoder goes through split, which turns a value into a whole day count from kEpoch
 * and a non-negative millisecond count, so a negative value keeps its time as a positive fraction.
 * formatDateTime walks a Delphi-style format string token by token, taking named formats,
 * separators and day and month names from FormatSettings and recursing for compound tokens. The
 * parsers split text on the settings' separators, map the pieces to day, month, year or hour,
 * minute, second, and build the result through encodeDate and encodeTime, whose ok flag decides
 * success.
 */
#include "script/datetime.h"

#include <QDate>

#include <cmath>

namespace velmora::script {

namespace {
// Day 0 of every value here; encodeDate and the decoders count days from it with daysTo and
// addDays.
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

// Day number and milliseconds of a TDateTime (the fraction is the time for
// negative values too, as Delphi stores it).
void split(double dt, qint64* day, qint64* ms)
{
    double whole = std::trunc(dt);
    double frac = std::fabs(dt - whole);
    // Rounding to whole milliseconds can reach a full day, e.g. 0.9999999999 gives 86400000 ms;
    // that is folded into the next day (away from zero) so ms stays in 0..86399999.
    qint64 m = qint64(std::llround(frac * kMsPerDay));
    if (m >= qint64(kMsPerDay)) {
        m -= qint64(kMsPerDay);
        whole += dt < 0 ? -1 : 1;
    }
    *day = qint64(whole);
    *ms = m;
}

// Zero-pads to at least `width` digits, e.g. pad(7, 2) is "07"; longer numbers are kept whole.
QString pad(int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); }
} // namespace

bool isLeapYear(int year) { return QDate::isLeapYear(year); }

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

double encodeDate(int year, int month, int day, bool* ok)
{
    const QDate d(year, month, day);
    // A date Qt accepts can still fail here when its year lies outside 1..9999; the value is then
    // still returned, so callers must read *ok.
    if (ok)
        *ok = d.isValid() && year >= 1 && year <= 9999;
    // Invalid dates such as February 30 return day 0, the epoch itself.
    if (!d.isValid())
        return 0;
    return double(kEpoch.daysTo(d));
}

double encodeTime(int hour, int minute, int second, int msec, bool* ok)
{
    const bool valid = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0
        && msec < 1000;
    if (ok)
        *ok = valid;
    // The fraction of a day, e.g. 12:00:00.000 gives 43200000 / 86400000 = 0.5; any out-of-range
    // part gives 0 with *ok false.
    return valid ? (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / kMsPerDay : 0;
}

void decodeDate(double dt, int* year, int* month, int* day)
{
    qint64 d, ms;
    split(dt, &d, &ms);
    const QDate date = kEpoch.addDays(d);
    *year = date.year();
    *month = date.month();
    *day = date.day();
}

// Breaks the split milliseconds into parts, e.g. 45296789 ms gives 12:34:56.789.
void decodeTime(double dt, int* hour, int* minute, int* second, int* msec)
{
    qint64 d, ms;
    split(dt, &d, &ms);
    *hour = int(ms / 3600000);
    *minute = int(ms / 60000 % 60);
    *second = int(ms / 1000 % 60);
    *msec = int(ms % 1000);
}

double fromQDateTime(const QDateTime& dt)
{
    // The time is added as a positive fraction to a possibly negative day count.
    const double days = double(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    return days + frac;
}

QDateTime toQDateTime(double dt)
{
    qint64 d, ms;
    split(dt, &d, &ms);
    // ms is below one day, so the int conversion cannot overflow.
    return QDateTime(kEpoch.addDays(d), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

int dayOfWeek(double dt)
{
    qint64 d, ms;
    split(dt, &d, &ms);
    // Moving Qt's Sunday 7 to 1 and shifting the others up by one gives 1 = Sunday .. 7 =
    // Saturday.
    return kEpoch.addDays(d).dayOfWeek() % 7 + 1; // Qt: Monday 1 .. Sunday 7
}

double incMonth(double dt, int months)
{
    qint64 d, ms;
    split(dt, &d, &ms);
    const QDate date = kEpoch.addDays(d).addMonths(months); // clamps the day to the month's end
    // The time of day is carried over unchanged, re-applied with the sign the input value had.
    return double(kEpoch.daysTo(date)) + (dt < 0 ? -1 : 1) * (ms / kMsPerDay);
}

QString formatDateTime(const QString& format, double dt, const FormatSettings& fs)
{
    int y, mo, d, h, mi, s, ms;
    decodeDate(dt, &y, &mo, &d);
    decodeTime(dt, &h, &mi, &s, &ms);
    // An empty format means "c", the same as dateTimeToStr.
    const QString fmt = format.isEmpty() ? QStringLiteral("c") : format;
    QString out;
    // Set by an h token so that a following m or mm prints minutes; separators and literals leave
    // it as it is, so in "hh:mm" mm is the minute, while d, m, y, n and s tokens clear it.
    bool lastWasHour = false;
    // AM/PM present anywhere: hours are 12-hour.
    const bool twelve = fmt.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
        || fmt.contains(QLatin1String("a/p"), Qt::CaseInsensitive) || fmt.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    int i = 0;
    // Counts how many characters from position i repeat c, ignoring case, e.g. "yyyy" gives 4; the
    // caller advances i by that count.
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < fmt.size() && fmt[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        const QChar lc = c.toLower();
        // Text in single or double quotes is copied without interpretation; an unclosed quote
        // copies the rest of the format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = fmt.indexOf(c, i + 1);
            out += fmt.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? fmt.size() : end + 1;
            continue;
        }
        if (lc == QLatin1Char('a')) {
            if (fmt.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                const QString t = h < 12 ? QStringLiteral("am") : QStringLiteral("pm");
                // The case of the marker's first character decides the case of the output, e.g.
                // "AM/PM" prints "PM", "am/pm" prints "pm".
                out += fmt[i].isUpper() ? t.toUpper() : t;
                i += 5;
                continue;
            }
            if (fmt.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                const QString t = h < 12 ? QStringLiteral("a") : QStringLiteral("p");
                out += fmt[i].isUpper() ? t.toUpper() : t;
                i += 3;
                continue;
            }
            if (fmt.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
                // "ampm" uses the configured strings, not literal am or pm; an "a" that starts no
                // marker falls through and is printed as itself.
                out += h < 12 ? fs.timeAMString : fs.timePMString;
                i += 4;
                continue;
            }
        }
        switch (lc.unicode()) {
        case 'c': {
            out += formatDateTime(fs.shortDateFormat, dt, fs);
            // The time part is appended only when the value is not exactly midnight, so a pure
            // date prints without time.
            if (h || mi || s || ms)
                out += QLatin1Char(' ') + formatDateTime(fs.longTimeFormat, dt, fs);
            ++i;
            continue;
        }
        case 'd': {
            const int n = run(QLatin1Char('d'));
            // Zero-based index for the name lists, Sunday first; value() gives an empty string for
            // a missing entry.
            const int dow = dayOfWeek(dt) - 1;
            switch (n) {
            case 1: out += QString::number(d); break;
            case 2: out += pad(d, 2); break;
            case 3: out += fs.shortDayNames.value(dow); break;
            case 4: out += fs.longDayNames.value(dow); break;
            // Five d's give the whole short date and six or more the long date, each formatted
            // recursively.
            case 5: out += formatDateTime(fs.shortDateFormat, dt, fs); break;
            default: out += formatDateTime(fs.longDateFormat, dt, fs); break;
            }
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'm': {
            const int n = run(QLatin1Char('m'));
            // Right after an hour, m and mm mean minutes; mmm and longer are still month names.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? QString::number(mi) : pad(mi, 2);
            } else {
                switch (n) {
                case 1: out += QString::number(mo); break;
                case 2: out += pad(mo, 2); break;
                case 3: out += fs.shortMonthNames.value(mo - 1); break;
                default: out += fs.longMonthNames.value(mo - 1); break;
                }
            }
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'y': {
            const int n = run(QLatin1Char('y'));
            // One or two y's give the year modulo 100, zero-padded; three or more give four
            // digits.
            out += n <= 2 ? pad(y % 100, 2) : pad(y, 4);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'h': {
            const int n = run(QLatin1Char('h'));
            int hh = h;
            // With any AM/PM marker in the format, hour 0 prints as 12 and 13..23 as 1..11.
            if (twelve) {
                hh = h % 12;
                if (hh == 0)
                    hh = 12;
            }
            out += n == 1 ? QString::number(hh) : pad(hh, 2);
            i += n;
            lastWasHour = true;
            continue;
        }
        case 'n': {
            const int n = run(QLatin1Char('n'));
            out += n == 1 ? QString::number(mi) : pad(mi, 2);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 's': {
            const int n = run(QLatin1Char('s'));
            out += n == 1 ? QString::number(s) : pad(s, 2);
            i += n;
            lastWasHour = false;
            continue;
        }
        case 'z': {
            const int n = run(QLatin1Char('z'));
            // One or two z's print milliseconds unpadded, e.g. "5"; three or more pad to "005".
            out += n >= 3 ? pad(ms, 3) : QString::number(ms);
            i += n;
            continue;
        }
        case 't': {
            const int n = run(QLatin1Char('t'));
            out += formatDateTime(n == 1 ? fs.shortTimeFormat : fs.longTimeFormat, dt, fs);
            i += n;
            continue;
        }
        // The slash and colon print the configured separators, not the characters themselves.
        case '/': out += fs.dateSeparator; ++i; continue;
        case ':': out += fs.timeSeparator; ++i; continue;
        default: out += c; ++i; continue;
        }
    }
    return out;
}

QString dateToStr(double dt, const FormatSettings& fs) { return formatDateTime(fs.shortDateFormat, dt, fs); }
QString timeToStr(double dt, const FormatSettings& fs) { return formatDateTime(fs.longTimeFormat, dt, fs); }
QString dateTimeToStr(double dt, const FormatSettings& fs) { return formatDateTime(QStringLiteral("c"), dt, fs); }

bool strToDate(const QString& text, const FormatSettings& fs, double* out)
{
    const QString s = text.trimmed();
    // Two or three pieces are accepted; with two, the year is left out and the current year is
    // used.
    const QStringList parts = s.split(fs.dateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // Order of day, month and year from the short date format.
    QString order;
    // Keeps the first d, m and y of the short date format in the order they appear, e.g.
    // "mm/dd/yyyy" gives "mdy"; a format missing any of them falls back to day, month, year.
    for (QChar c : fs.shortDateFormat.toLower())
        if ((c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    if (order.size() != 3)
        order = QStringLiteral("dmy");
    int vals[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        vals[i] = parts[i].trimmed().toInt(&ok);
        // Each piece must be a non-empty integer; any text around the numbers makes the whole
        // parse fail.
        if (!ok || parts[i].trimmed().isEmpty())
            return false;
    }
    int d = 0, m = 0, y = QDate::currentDate().year();
    bool yearGiven = false;
    int k = 0;
    for (QChar c : order) {
        // With two pieces the y slot takes no piece, so they go to the day and month in format
        // order.
        if (parts.size() == 2 && c == QLatin1Char('y'))
            continue;
        const int v = vals[k++];
        if (c == QLatin1Char('d'))
            d = v;
        else if (c == QLatin1Char('m'))
            m = v;
        else {
            y = v;
            yearGiven = true;
        }
    }
    // Only a year written with one or two digits is widened; a typed year such as "0099" stays as
    // given.
    if (yearGiven && y < 100 && parts[order.indexOf(QLatin1Char('y'))].trimmed().size() <= 2) {
        // Two-digit years within 50 years of now, as Delphi's TwoDigitYearCenturyWindow.
        const int now = QDate::currentDate().year();
        int century = now / 100 * 100;
        y += century;
        // The year is put in the current century and then moved by 100 so it falls within 50 years
        // of the current year either way.
        if (y > now + 50)
            y -= 100;
        else if (y < now - 50)
            y += 100;
    }
    bool ok = false;
    const double v = encodeDate(y, m, d, &ok);
    if (!ok)
        return false;
    *out = v;
    return true;
}

bool strToTime(const QString& text, const FormatSettings& fs, double* out)
{
    QString s = text.trimmed();
    bool pm = false, am = false;
    // A trailing am or pm, any case, is removed before splitting and only adjusts the hour
    // afterwards.
    if (s.endsWith(QLatin1String("pm"), Qt::CaseInsensitive)) {
        pm = true;
        s.chop(2);
    } else if (s.endsWith(QLatin1String("am"), Qt::CaseInsensitive)) {
        am = true;
        s.chop(2);
    }
    const QStringList parts = s.trimmed().split(fs.timeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int v[3] = {0, 0, 0};
    int msec = 0;
    for (int i = 0; i < parts.size(); ++i) {
        QString p = parts[i].trimmed();
        if (i == 2) {
            const int dot = p.indexOf(fs.decimalSeparator);
            if (dot >= 0) {
                // The fraction after the decimal separator is read as milliseconds to three
                // digits, e.g. ".5" gives 500 and ".1234" gives 123.
                msec = p.mid(dot + 1).leftJustified(3, QLatin1Char('0')).left(3).toInt();
                p = p.left(dot);
            }
        }
        bool ok = false;
        v[i] = p.toInt(&ok);
        if (!ok)
            return false;
    }
    // 1pm..11pm become 13..23 and 12am becomes 0; hours already at 13 or above pass unchanged and
    // encodeTime judges them.
    if (pm && v[0] < 12)
        v[0] += 12;
    if (am && v[0] == 12)
        v[0] = 0;
    bool ok = false;
    const double t = encodeTime(v[0], v[1], v[2], msec, &ok);
    if (!ok)
        return false;
    *out = t;
    return true;
}

bool strToDateTime(const QString& text, const FormatSettings& fs, double* out)
{
    const QString s = text.trimmed();
    // The first space separates date from time; without one the text is tried as a date, then as a
    // time if it contains the time separator.
    const int sp = s.indexOf(QLatin1Char(' '));
    if (sp < 0) {
        if (strToDate(s, fs, out))
            return true;
        if (s.contains(fs.timeSeparator))
            return strToTime(s, fs, out);
        return false;
    }
    double d, t;
    // For a negative date the time is subtracted, matching split, e.g. day -1 and 06:00 give
    // -1.25.
    if (!strToDate(s.left(sp), fs, &d) || !strToTime(s.mid(sp + 1), fs, &t))
        return false;
    *out = d + (d < 0 ? -t : t);
    return true;
}

} // namespace velmora::script
