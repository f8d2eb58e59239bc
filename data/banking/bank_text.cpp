/*
 * Cleans text for bank files and XML: separators are dropped, accented letters are flattened and
 * XML specials are escaped through an ordered replacement table, fields are cut to a length, and
 * regular-expression matches are replaced one occurrence at a time. The functions keep no state
 * between calls.
 */
#include "data/banking/bank_text.h"

#include "data/localization/shown_text.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace velmora {

// Copies each character outside the five separators into a buffer reserved at the input's size, so
// "2100-0418 45" gives "2100041845" and the result is never longer than the input.
QString RemoveEspecialChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/') && c != QLatin1Char('*')
            && c != QLatin1Char(' '))
            out += c;
    return out;
}

QString RemoveSpanishChars(const QString& text)
{
    // Order matters: "&" is escaped before the other entities are written.
    static const std::array<std::pair<const char16_t*, const char16_t*>, 32> replacements{{
        {u"ñ", u"n"}, {u"Ñ", u"N"}, {u"ç", u"c"}, {u"Ç", u"C"},
        {u"á", u"a"}, {u"é", u"e"}, {u"í", u"i"}, {u"ó", u"o"}, {u"ú", u"u"},
        {u"Á", u"A"}, {u"É", u"E"}, {u"Í", u"I"}, {u"Ó", u"O"}, {u"Ú", u"U"},
        {u"à", u"a"}, {u"è", u"e"}, {u"ì", u"i"}, {u"ò", u"o"}, {u"ù", u"u"},
        {u"À", u"A"}, {u"È", u"E"}, {u"Ì", u"I"}, {u"Ò", u"O"}, {u"Ù", u"U"},
        {u"*", u""}, {u"ª", u"."}, {u"º", u"."},
        {u"&", u"&amp;"}, {u"<", u"&lt;"}, {u">", u"&gt;"}, {u"\"", u"&quot;"}, {u"'", u"&apos;"},
    }};
    QString out = text;
    // Each pair rewrites the whole string before the next runs, so later pairs see earlier output:
    // "ñ&" becomes "n&" and then "n&amp;". The "*" pair deletes every asterisk.
    for (const auto& [from, to] : replacements) {
        out.replace(QString::fromUtf16(from), QString::fromUtf16(to), Qt::CaseSensitive);
    }
    return out;
}

QString qSEPALen(const QString& text, int n)
{
    // A zero or negative length gives empty text explicitly; otherwise left() keeps at most n
    // characters, and all of a shorter text.
    if (n <= 0)
        return QString();
    return text.left(n);
}

Result<QString> RemoveTag(const QString& text, const QString& pattern, const QString& newValue)
{
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    // The Error carries both the pattern and the engine's own description of why it failed.
    if (!re.isValid())
        return Error(VTEXT("La expresión regular %1 no es válida."), {pattern}, re.errorString());
    QString result = text;
    // Matches are found in the untouched input, but each is replaced in the result built so far.
    // For pattern "<b>" with newValue "" on "<B>x<b>", "<B>" is replaced at 0 giving "x<b>", then
    // "<b>" at 1 giving "x".
    QRegularExpressionMatchIterator it = re.globalMatch(text);
    while (it.hasNext()) {
        const QString matched = it.next().captured(0);
        // An empty match would be found by indexOf at position 0 and would insert newValue there,
        // so it is skipped.
        if (matched.isEmpty())
            continue;
        const qsizetype at = result.indexOf(matched, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.replace(at, matched.size(), newValue);
    }
    return result;
}

} // namespace velmora
