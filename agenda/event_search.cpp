/*
 * Implements the two search matches: a case-folded substring test over the joined subject, message
 * and location for the calendar, and for the list a per-field case-insensitive test that falls
 * back to reading the text as a date.
 */
#include "agenda/event_search.h"

namespace velmora::agenda {

QString upperAsciiLetters(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

bool matchesSearch(const Appointment& a, const QString& text)
{
    if (text.isEmpty())
        return true;
    return upperAsciiLetters(a.subject + a.message + a.location).contains(upperAsciiLetters(text));
}

// Tries the locale's short format, then its long one, then four fixed layouts; an empty or
// unreadable text yields an invalid date, which matches nothing.
QDate searchDate(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDate d = locale.toDate(t, f);
        // A two-digit year is read in the 1900s; people mean this century.
        if (d.isValid() && d.year() < 1970)
            d = d.addYears(100);
        if (d.isValid())
            return d;
    }
    // Day, month and four-digit year, as people type them.
    for (const char* format : {"d/M/yyyy", "d-M-yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

// Unlike matchesSearch, each field is tested on its own with Qt's full case folding, so an
// accented letter matches its other case here.
bool matchesListFilter(const Appointment& a, const QString& text, const QLocale& locale)
{
    if (text.isEmpty())
        return true;
    if (a.subject.contains(text, Qt::CaseInsensitive) || a.location.contains(text, Qt::CaseInsensitive)
        || a.message.contains(text, Qt::CaseInsensitive))
        return true;
    const QDate d = searchDate(text, locale);
    // Only the start and finish days count; an appointment spanning the date without starting or
    // ending on it is not kept.
    return d.isValid() && (a.start.date() == d || a.finish.date() == d);
}

} // namespace velmora::agenda
