/*
 * Turns raw strings, doubles and times into the exact text a direct-debit file carries, and checks
 * identifier syntax. The functions keep no state, but cutEscaped must be given text that is
 * already escaped.
 */
#include "banking/sepa_values.h"

#include "data/banking/decimal_round.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace velmora::banking {

QString xmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Works per character, so "&amp;" becomes "&amp;amp;": a value must be escaped once only.
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString withoutXmlInvalidChars(const QString& text)
{
    auto allowed = [&](qsizetype i, qsizetype* width) {
        const char16_t c = text.at(i).unicode();
        *width = 1;
        // A high surrogate is kept only when a low one follows, and the pair is taken together as
        // width 2; a lone one is dropped and the next character is judged on its own.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                *width = 2;
                return true;
            }
            return false;
        }
        if (QChar::isLowSurrogate(c))
            return false;
        if (c < 0x20)
            return c == u'\t' || c == u'\n' || c == u'\r';
        return c != 0xFFFE && c != 0xFFFF;
    };
    // Names are almost always clean: copy only when something has to go.
    qsizetype i = 0, width = 1;
    // Example: "A\x01B" stops at 1, out starts as "A", the control character is skipped and "B" is
    // added.
    while (i < text.size() && allowed(i, &width))
        i += width;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    while (i < text.size()) {
        if (allowed(i, &width))
            out += text.mid(i, width);
        i += width;
    }
    return out;
}

QString cutEscaped(const QString& escaped, int n)
{
    if (n <= 0)
        return QString();
    if (escaped.size() <= n)
        return escaped;
    QString cut = escaped.left(n);
    // An entity is at most six characters ("&quot;"): look back that far for an "&"
    // whose ";" fell beyond the cut.
    const qsizetype amp = cut.lastIndexOf(QLatin1Char('&'));
    // Example: "a&quot;" cut to 4 gives "a&qu"; the "&" at 1 is within six of the end with no ";"
    // after it, so "a" is returned.
    if (amp >= 0 && amp >= cut.size() - 6 && cut.indexOf(QLatin1Char(';'), amp) < 0)
        cut.truncate(amp);
    // Nor may the cut leave half of a surrogate pair.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

std::optional<qint64> amountCents(double total)
{
    if (!std::isfinite(total))
        return std::nullopt;
    const double rounded = qRound(total, 2);
    const double scaled = rounded * 100.0;
    // Keeps the value under the qint64 limit so llround cannot overflow; llround also absorbs
    // binary error, turning 28.999999999999996 from 0.29 * 100 into 29.
    if (std::fabs(scaled) >= 9.0e18)
        return std::nullopt;
    return std::llround(scaled);
}

QString amountText(qint64 cents)
{
    const bool negative = cents < 0;
    // Computed through -(cents + 1) + 1 so the minimum qint64 does not overflow; -5 gives "-0.05".
    const quint64 magnitude = negative ? quint64(-(cents + 1)) + 1 : quint64(cents);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.')
         + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

namespace {
// ASCII-only, unlike QChar::isUpper.
bool upper(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool alnum(QChar c) { return upper(c) || digit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')); }
} // namespace

bool isSchemaIBAN(const QString& iban)
{
    // The range 5 to 34 is the two letters and two digits plus 1 to 30 more characters.
    if (iban.size() < 5 || iban.size() > 34)
        return false;
    if (!upper(iban[0]) || !upper(iban[1]) || !digit(iban[2]) || !digit(iban[3]))
        return false;
    for (qsizetype i = 4; i < iban.size(); ++i)
        if (!alnum(iban[i]))
            return false;
    return true;
}

bool isSchemaBIC(const QString& bic)
{
    if (bic.size() != 8 && bic.size() != 11)
        return false;
    for (int i = 0; i < 6; ++i)
        if (!upper(bic[i]))
            return false;
    const QChar location1 = bic[6];
    // The first location character excludes 0 and 1, and the second excludes the letter O:
    // "ABCDEFGH" passes, "ABCDEF1H" fails.
    if (!(upper(location1) || (location1 >= QLatin1Char('2') && location1 <= QLatin1Char('9'))))
        return false;
    const QChar location2 = bic[7];
    if (!((upper(location2) && location2 != QLatin1Char('O')) || digit(location2)))
        return false;
    for (qsizetype i = 8; i < bic.size(); ++i)
        if (!upper(bic[i]) && !digit(bic[i]))
            return false;
    return true;
}

qint64 localSecondsSinceEpoch(const QDateTime& now)
{
    const QDateTime local = now.toLocalTime();
    // Example: 10:00 local time at UTC+2 yields the seconds of 10:00 UTC, 7200 more than
    // now.toSecsSinceEpoch().
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

} // namespace velmora::banking
