/*
 * Builds the Spanish and English texts shown for series, durations and due times. ruleText picks
 * spanishRule or englishRule for a rule the editor can show. recurrenceDescription falls back to
 * frequencyText for any other rule, then adds the times, the start date and, for rules that end,
 * the date of the last occurrence found by lastOccurrence. Day and month names come from the
 * QLocale passed in; all other words are fixed strings for each language.
 */
#include "agenda/recurrence_text.h"

#include <QStringList>

#include <cmath>

namespace velmora::agenda {

namespace {

// Index 0 (Sunday) becomes 7; indexes 1..6 already match QLocale's Monday..Saturday.
QString dayName(int sundayFirstIndex, const QLocale& locale)
{
    // QLocale numbers days 1 Monday .. 7 Sunday.
    return locale.standaloneDayName(sundayFirstIndex == 0 ? 7 : sundayFirstIndex, QLocale::LongFormat);
}

QString monthName(int month, const QLocale& locale)
{
    if (month < 1 || month > 12)
        return {};
    return locale.standaloneMonthName(month, QLocale::LongFormat);
}

// Days follow bit order, Sunday first. Monday, Wednesday and Friday in English give "Monday,
// Wednesday and Friday"; two days give "Monday and Friday"; no days give empty text.
QString dayList(int bits, TextLanguage language, const QLocale& locale)
{
    QStringList days;
    for (int i = 0; i < 7; ++i)
        if (bits & (1 << i))
            days << dayName(i, locale);
    if (days.size() <= 1)
        return days.value(0);
    // Every day but the last two with ", ", the second to last with " ", the last
    // after the conjunction.
    const QString conjunction = language == TextLanguage::Spanish ? QStringLiteral("y ") : QStringLiteral("and ");
    QString text;
    for (int i = 0; i < days.size() - 2; ++i)
        text += days[i] + QStringLiteral(", ");
    return text + days[days.size() - 2] + QLatin1Char(' ') + conjunction + days.last();
}

// 5 is "last", matching RecurrenceRule's ordinal.
QString ordinalText(int ordinal, TextLanguage language)
{
    static const char* const es[] = {"primer", "segundo", "tercer", "cuarto", "último"};
    static const char* const en[] = {"first", "second", "third", "fourth", "last"};
    if (ordinal < 1 || ordinal > 5)
        return {};
    return QString::fromUtf8(language == TextLanguage::Spanish ? es[ordinal - 1] : en[ordinal - 1]);
}

QString dayKindText(DayKind kind, TextLanguage language, const QLocale& locale)
{
    const bool es = language == TextLanguage::Spanish;
    switch (kind) {
    case DayKind::Day:
        return es ? QStringLiteral("día") : QStringLiteral("day");
    case DayKind::Weekday:
        return es ? QStringLiteral("día de la semana") : QStringLiteral("weekday");
    case DayKind::WeekendDay:
        return es ? QStringLiteral("día del fin de semana") : QStringLiteral("weekend day");
    default:
        return dayName(int(kind) - int(DayKind::Sunday), locale);
    }
}

// With a Spanish locale, a monthly rule on the second Tuesday at interval 1 reads "el segundo
// martes de cada mes".
QString spanishRule(const RecurrenceRule& r, const QLocale& locale)
{
    const auto L = TextLanguage::Spanish;
    switch (r.frequency) {
    case Frequency::Daily:
        if (r.everyWeekday)
            return QStringLiteral("todos los días de la semana");
        return r.interval <= 1 ? QStringLiteral("cada día") : QStringLiteral("cada %1 días").arg(r.interval);
    case Frequency::Weekly:
        if (r.interval <= 1)
            return QStringLiteral("cada ") + dayList(r.weekdays, L, locale);
        return QStringLiteral("cada %1 semanas en %2").arg(r.interval).arg(dayList(r.weekdays, L, locale));
    case Frequency::Monthly:
        if (!r.byWeekday)
            return r.interval <= 1 ? QStringLiteral("el día %1 de cada mes").arg(r.dayNumber)
                                   : QStringLiteral("el día %1 de cada %2 meses").arg(r.dayNumber).arg(r.interval);
        if (r.interval <= 1)
            return QStringLiteral("el %1 %2 de cada mes").arg(ordinalText(r.ordinal, L), dayKindText(r.dayKind, L, locale));
        // The two-argument arg fills %1 and %2, and the following arg fills %3 with the interval.
        return QStringLiteral("el %1 %2 de cada %3 meses")
            .arg(ordinalText(r.ordinal, L), dayKindText(r.dayKind, L, locale))
            .arg(r.interval);
    case Frequency::Yearly:
        if (r.byWeekday)
            return QStringLiteral("el %1 %2 de %3")
                .arg(ordinalText(r.ordinal, L), dayKindText(r.dayKind, L, locale), monthName(r.month, locale));
        // With a Spanish locale, month 3 and day 14 read "cada mes de marzo el día 14".
        return QStringLiteral("cada mes de %1 el día %2").arg(monthName(r.month, locale)).arg(r.dayNumber);
    }
    return {};
}

QString englishRule(const RecurrenceRule& r, const QLocale& locale)
{
    const auto L = TextLanguage::English;
    switch (r.frequency) {
    case Frequency::Daily:
        if (r.everyWeekday)
            return QStringLiteral("every weekday");
        return r.interval <= 1 ? QStringLiteral("every day") : QStringLiteral("every %1 days").arg(r.interval);
    case Frequency::Weekly:
        if (r.interval <= 1)
            return QStringLiteral("every ") + dayList(r.weekdays, L, locale);
        return QStringLiteral("every %1 weeks on %2").arg(r.interval).arg(dayList(r.weekdays, L, locale));
    case Frequency::Monthly:
        if (!r.byWeekday)
            return r.interval <= 1 ? QStringLiteral("day %1 of every month").arg(r.dayNumber)
                                   : QStringLiteral("day %1 of every %2 months").arg(r.dayNumber).arg(r.interval);
        if (r.interval <= 1)
            return QStringLiteral("the %1 %2 of every month").arg(ordinalText(r.ordinal, L), dayKindText(r.dayKind, L, locale));
        return QStringLiteral("the %1 %2 of every %3 months")
            .arg(ordinalText(r.ordinal, L), dayKindText(r.dayKind, L, locale))
            .arg(r.interval);
    case Frequency::Yearly:
        if (r.byWeekday)
            return QStringLiteral("the %1 %2 of %3")
                .arg(ordinalText(r.ordinal, L), dayKindText(r.dayKind, L, locale), monthName(r.month, locale));
        // English puts the month first, e.g. "every March 14" with an English locale.
        return QStringLiteral("every %1 %2").arg(monthName(r.month, locale)).arg(r.dayNumber);
    }
    return {};
}

// A rule the editor cannot show, by its frequency alone.
QString frequencyText(const QString& rrule, TextLanguage language)
{
    const bool es = language == TextLanguage::Spanish;
    const QString upper = rrule.toUpper();
    if (upper.contains(QStringLiteral("FREQ=DAILY")))
        return es ? QStringLiteral("cada día") : QStringLiteral("every day");
    if (upper.contains(QStringLiteral("FREQ=WEEKLY")))
        return es ? QStringLiteral("cada semana") : QStringLiteral("every week");
    if (upper.contains(QStringLiteral("FREQ=MONTHLY")))
        return es ? QStringLiteral("cada mes") : QStringLiteral("every month");
    if (upper.contains(QStringLiteral("FREQ=YEARLY")))
        return es ? QStringLiteral("cada año") : QStringLiteral("every year");
    return es ? QStringLiteral("periódicamente") : QStringLiteral("periodically");
}

} // namespace

// Only these two interface languages give Spanish texts; every other language gives English.
TextLanguage textLanguageFor(const QString& interfaceLanguage)
{
    return interfaceLanguage == u"Español" || interfaceLanguage == u"Català" ? TextLanguage::Spanish
                                                                               : TextLanguage::English;
}

QString ruleText(const RecurrenceRule& rule, TextLanguage language, const QLocale& locale)
{
    return language == TextLanguage::Spanish ? spanishRule(rule, locale) : englishRule(rule, locale);
}

// Uses the largest unit that divides exactly: 2880 gives "2 days" and 90 gives "90 minutes". Zero
// skips the divisibility test and reads "0 weeks".
QString minutesText(qint64 minutes, TextLanguage language)
{
    const bool es = language == TextLanguage::Spanish;
    struct Unit {
        qint64 size;
        const char* es1;
        const char* esN;
        const char* en1;
        const char* enN;
    };
    static const Unit units[] = {{10080, "semana", "semanas", "week", "weeks"},
                                 {1440, "día", "días", "day", "days"},
                                 {60, "hora", "horas", "hour", "hours"},
                                 {1, "minuto", "minutos", "minute", "minutes"}};
    for (const Unit& u : units) {
        if (minutes != 0 && minutes % u.size != 0)
            continue;
        const qint64 n = minutes / u.size;
        const char* word = es ? (n == 1 ? u.es1 : u.esN) : (n == 1 ? u.en1 : u.enN);
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
    }
    return {};
}

QString recurrenceDescription(const SeriesDescription& s, bool full, TextLanguage language, const QLocale& locale)
{
    if (s.rrule.isEmpty())
        return {};
    const bool es = language == TextLanguage::Spanish;
    const auto rule = ruleFromRRule(s.rrule, s.start.date());
    const QString rule_ = rule ? ruleText(*rule, language, locale) : frequencyText(s.rrule, language);

    // Times, unless the pattern is an all-day event of exactly one day.
    QString bounds;
    // The pattern's own span, which every occurrence repeats.
    const qint64 secs = s.start.secsTo(s.finish);
    // An all-day pattern of exactly one day shows no times.
    if (!(s.allDay && secs == 86400)) {
        const QString from = locale.toString(s.start.time(), QLocale::ShortFormat);
        // Under a day, the text shows start and finish times. From one day on, it shows the start
        // and a duration rounded to minutes: 36 hours is 2160 minutes, not whole days, so it reads
        // "for 36 hours".
        if (secs < 86400) {
            bounds = (es ? QStringLiteral(" de ") : QStringLiteral(" from ")) + from + (es ? QStringLiteral(" a ") : QStringLiteral(" to "))
                + locale.toString(s.finish.time(), QLocale::ShortFormat);
        } else {
            bounds = (es ? QStringLiteral(" de ") : QStringLiteral(" from ")) + from
                + (es ? QStringLiteral(" durante ") : QStringLiteral(" for "))
                + minutesText(qint64(std::llround(double(secs) / 60.0)), language);
        }
    }
    // The short form holds only the rule and the times.
    if (!full)
        return rule_ + bounds;

    QString text = (es ? QStringLiteral("Tiene lugar ") : QStringLiteral("Occurs ")) + rule_
        + (es ? QStringLiteral(" efectiva el ") : QStringLiteral(" effective "))
        + locale.toString(s.start.date(), QLocale::ShortFormat);
    // lastOccurrence gives nullopt for a rule without end or with more occurrences than its limit,
    // so such series show no "until".
    if (auto last = lastOccurrence(s.rrule, s.start))
        text += (es ? QStringLiteral(" hasta ") : QStringLiteral(" until ")) + locale.toString(last->date(), QLocale::ShortFormat);
    return text + bounds + QLatin1Char('.');
}

// Uses the largest unit not above the distance, truncated: 90 minutes ahead gives "1 hour", 3 days
// past gives "3 days overdue", and less than a minute either way gives "Now".
QString dueTimeText(const QDateTime& eventStart, const QDateTime& now, TextLanguage language)
{
    const bool es = language == TextLanguage::Spanish;
    const qint64 secs = now.secsTo(eventStart);
    const qint64 away = std::abs(secs);
    if (away < 60)
        return es ? QStringLiteral("Ahora") : QStringLiteral("Now");
    struct Unit {
        qint64 size;
        const char* es;
        const char* en;
    };
    static const Unit units[] = {{7 * 86400, "semana", "week"}, {86400, "dia", "day"}, {3600, "hora", "hour"}, {60, "minuto", "minute"}};
    for (const Unit& u : units) {
        if (away < u.size)
            continue;
        const qint64 n = away / u.size;
        const QString plural = n > 1 ? QStringLiteral("s") : QString();
        const QString word = QString::fromUtf8(es ? u.es : u.en);
        // A start still ahead of `now` gives the plain text; a past one adds "overdue".
        if (secs >= 0)
            return QStringLiteral("%1 %2%3").arg(n).arg(word, plural);
        return es ? QStringLiteral("%1 %2%3 vencido").arg(n).arg(word, plural)
                  : QStringLiteral("%1 %2%3 overdue").arg(n).arg(word, plural);
    }
    return {};
}

} // namespace velmora::agenda
