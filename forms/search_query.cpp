#include "forms/search_query.h"

#include <QDate>
#include <QLocale>

namespace velmora::forms {

QString upperAsciiLetters(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

QString searchDateText(const QString& text, const QString& shortDateFormat)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QStringList formats{shortDateFormat};
    // The locale's format may carry a two-digit year while the user types four, or the
    // other way round; single-digit days and months are read by the "d"/"M" forms.
    QString f = shortDateFormat;
    if (f.contains(QLatin1String("yyyy")))
        formats << QString(f).replace(QLatin1String("yyyy"), QLatin1String("yy"));
    else if (f.contains(QLatin1String("yy")))
        formats << QString(f).replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const QStringList base = formats;
    for (const QString& g : base) {
        QString loose = g;
        loose.replace(QLatin1String("dd"), QLatin1String("d")).replace(QLatin1String("MM"), QLatin1String("M"));
        formats << loose;
    }
    for (const QString& g : formats) {
        QDate d = QDate::fromString(t, g);
        if (!d.isValid())
            continue;
        // Two-digit years are taken in this century, as the short formats mean them.
        if (!g.contains(QLatin1String("yyyy")) && d.year() < 1950)
            d = d.addYears(100);
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

QString searchClause(const SearchColumn& column, const QString& quotedText, const QString& rawText,
                     const SearchLocale& locale)
{
    const QString& f = column.name;
    switch (column.fieldClass) {
    case FieldClass::Text:
    case FieldClass::Memo:
        return QStringLiteral(" ") + f + QStringLiteral(" LIKE '%") + quotedText + QStringLiteral("%' ");
    case FieldClass::Date:
    case FieldClass::DateTime: {
        const QString date = searchDateText(rawText, locale.shortDateFormat);
        if (date.isEmpty())
            return {};
        return QStringLiteral(" Format(") + f + QStringLiteral(", 'DD/MM/YYYY') like '%") + date
               + QStringLiteral("%' ");
    }
    case FieldClass::Integer: {
        const QString upper = upperAsciiLetters(rawText);
        // An empty text is in no word list: it searches as text and so matches every
        // row where the column holds a value.
        if (!upper.isEmpty() && locale.yesNoWords.contains(upper)) {
            if (upper.contains(locale.noWord))
                return f + QStringLiteral(" = ") + QStringLiteral("0") + QStringLiteral(" ");
            return f + QStringLiteral(" = ") + QStringLiteral("1") + QStringLiteral(" ");
        }
        return QStringLiteral(" STR(") + f + QStringLiteral(") LIKE '%") + quotedText + QStringLiteral("%' ");
    }
    case FieldClass::Float:
        return QStringLiteral(" STR(") + f + QStringLiteral(") LIKE '%") + quotedText + QStringLiteral("%' ");
    case FieldClass::Boolean:
    case FieldClass::Other:
        return {};
    }
    return {};
}

QString buildSearchSql(const QString& baseSql, const QString& text, const QList<SearchColumn>& columns,
                       const QString& extraCondition, const SearchLocale& locale)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));

    QString sql = baseSql;
    sql.replace(QLatin1String(" LIMIT 0 "), QLatin1String(" "));
    const bool hadWhere = sql.contains(QLatin1String(" WHERE "));
    sql += hadWhere ? QStringLiteral(" AND ( ") : QStringLiteral(" WHERE ");

    bool first = true;
    for (const SearchColumn& c : columns) {
        const QString clause = searchClause(c, quoted, text, locale);
        if (clause.isEmpty())
            continue;
        sql += first ? clause : QStringLiteral(" OR ") + clause;
        first = false;
    }
    // The extra condition is one more alternative: after column clauses it joins them
    // with " OR " (run together they would not parse), and under a base WHERE it goes
    // inside the parentheses so that the base's own condition still applies to it.
    if (!extraCondition.isEmpty()) {
        QString extra = extraCondition;
        extra.replace(kSearchTextPlaceholder, quoted);
        sql += first ? extra : QStringLiteral(" OR ") + extra;
    }
    if (hadWhere)
        sql += QStringLiteral(" ) ");
    return sql;
}

QList<SearchColumn> searchColumnsFor(const QStringList& names, const ServerModeSource& source)
{
    QList<SearchColumn> out;
    for (const QString& n : names) {
        const int i = source.fieldIndex(n);
        out.append({n, i >= 0 ? source.fieldClass(i) : FieldClass::Other});
    }
    return out;
}

} // namespace velmora::forms
