/*
 * Rewrites the expressions of report texts into script text. splitText cuts a text into literal
 * runs and bracketed expressions. translateExpression runs an expression through a Translator,
 * which copies it while replacing dataset field references, Page#, TotalPages#, Line# and
 * aggregate calls with generated variable names, and records each replacement in the returned
 * TranslatedExpression. The counter behind those names lives in the context, so names stay
 * distinct across all expressions translated with the same context.
 */
#include "reports/report_expressions.h"

#include <QRegularExpression>

namespace velmora::reports {
namespace {

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Position after the quoted text that starts at `i` (a ' or "), doubled quotes inside.
qsizetype skipQuoted(const QString& s, qsizetype i)
{
    const QChar q = s[i];
    ++i;
    while (i < s.size()) {
        if (s[i] == q) {
            // A doubled quote is an escaped quote, so 'it''s' reads as one string; an unterminated
            // string runs to the end and returns the text's size.
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

qsizetype readIdent(const QString& s, qsizetype i)
{
    while (i < s.size() && isIdentChar(s[i]))
        ++i;
    return i;
}

// `dataset."Field"` or `dataset.Field` at `i` (after the dataset identifier ends at
// `identEnd`). Returns the end position, or -1.
qsizetype readFieldAfterDot(const QString& s, qsizetype identEnd, QString* field)
{
    // The field is either a double-quoted name with doubled quotes unescaped, or a plain
    // identifier, so Orders."Net Total" and Orders.Total both work.
    if (identEnd >= s.size() || s[identEnd] != QLatin1Char('.'))
        return -1;
    qsizetype i = identEnd + 1;
    if (i < s.size() && s[i] == QLatin1Char('"')) {
        const qsizetype end = skipQuoted(s, i);
        if (end > s.size() || s[end - 1] != QLatin1Char('"') || end - i < 2)
            return -1;
        *field = s.mid(i + 1, end - i - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return end;
    }
    if (i < s.size() && isIdentStart(s[i])) {
        const qsizetype end = readIdent(s, i);
        *field = s.mid(i, end - i);
        return end;
    }
    return -1;
}

// Top-level arguments of the call whose "(" is at `open`; `close` gets the ")" position.
QStringList callArguments(const QString& s, qsizetype open, qsizetype* close)
{
    // Scanning starts on the "(" itself, so depth is 1 inside the call. Commas split only at depth
    // 1, both bracket kinds nest, and quoted text is skipped, so Sum(<Orders."A,B">, MasterData1)
    // yields two arguments. Unbalanced input sets close to -1 and returns no arguments.
    QStringList args;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < s.size();) {
        const QChar c = s[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            if (--depth == 0) {
                args << s.mid(start, i - start).trimmed();
                *close = i;
                return args;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
        ++i;
    }
    *close = -1;
    return {};
}

struct Translator {
    const ExpressionContext& ctx;
    TranslatedExpression out;

    // Prefix "f" with the counter at 7 gives "__f7" and advances the counter to 8.
    QString newVar(const char* prefix) { return QStringLiteral("__%1%2").arg(QLatin1String(prefix)).arg((*ctx.nextId)++); }

    QString fieldVar(const QString& dataset, const QString& field)
    {
        // A field already referenced in this expression, matched in any case, reuses its variable,
        // so a repeated reference adds one FieldRef only.
        for (const FieldRef& f : out.fields)
            if (f.dataset.compare(dataset, Qt::CaseInsensitive) == 0 && f.field.compare(field, Qt::CaseInsensitive) == 0)
                return f.variable;
        FieldRef ref{dataset, field, newVar("f")};
        out.fields.push_back(ref);
        return ref.variable;
    }

    // Page#, TotalPages#, Line#: `name` without the '#'.
    QString specialVar(const QString& name)
    {
        const QString l = name.toLower();
        if (l == QLatin1String("page")) {
            out.usesPage = true;
            return QStringLiteral("__Page");
        }
        if (l == QLatin1String("totalpages")) {
            out.usesTotalPages = true;
            return QStringLiteral("__TotalPages");
        }
        if (l == QLatin1String("line")) {
            out.usesLine = true;
            return QStringLiteral("__Line");
        }
        // Any other name returns empty, which callers read as "not special" and leave the text as
        // it is.
        return {};
    }

    bool aggregateKind(const QString& name, AggregateKind* k)
    {
        const QString l = name.toLower();
        if (l == QLatin1String("sum")) *k = AggregateKind::Sum;
        else if (l == QLatin1String("count")) *k = AggregateKind::Count;
        else if (l == QLatin1String("min")) *k = AggregateKind::Min;
        else if (l == QLatin1String("max")) *k = AggregateKind::Max;
        else if (l == QLatin1String("avg")) *k = AggregateKind::Avg;
        else return false;
        return true;
    }

    // The name is trimmed and lowered before lookup, so it matches only if the context holds band
    // names in lower case.
    bool isBand(const QString& s) const { return ctx.bands.contains(s.trimmed().toLower()); }

    QString run(const QString& s)
    {
        QString r;
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s[i];
            // Single-quoted literals are copied unchanged, so field-like text inside them is never
            // replaced.
            if (c == QLatin1Char('\'')) {
                const qsizetype end = skipQuoted(s, i);
                r += s.mid(i, end - i);
                i = end;
                continue;
            }
            if (c == QLatin1Char('<') && i + 1 < s.size() && isIdentStart(s[i + 1])) {
                // <dataset."Field">, <Page#>
                const qsizetype identEnd = readIdent(s, i + 1);
                const QString ident = s.mid(i + 1, identEnd - i - 1);
                QString field;
                const qsizetype fieldEnd = readFieldAfterDot(s, identEnd, &field);
                // Inside angle brackets any identifier before the dot is accepted, known dataset
                // or not, but '>' must follow the field directly.
                if (fieldEnd > 0 && fieldEnd < s.size() && s[fieldEnd] == QLatin1Char('>')) {
                    r += fieldVar(ident, field);
                    i = fieldEnd + 1;
                    continue;
                }
                if (identEnd + 1 < s.size() && s[identEnd] == QLatin1Char('#') && s[identEnd + 1] == QLatin1Char('>')) {
                    const QString v = specialVar(ident);
                    if (!v.isEmpty()) {
                        r += v;
                        i = identEnd + 2;
                        continue;
                    }
                }
                if (identEnd < s.size() && s[identEnd] == QLatin1Char('>') && isBand(ident)) {
                    r += ident; // <Band> never appears alone; kept for the script to reject
                    i = identEnd + 1;
                    continue;
                }
                // When no form matches, only the '<' is copied and scanning resumes after it, so
                // comparisons such as a<b pass through.
                r += c;
                ++i;
                continue;
            }
            // An identifier starts only where the previous character cannot belong to one, so the
            // tail of 12abc is not read as a name.
            if (isIdentStart(c) && (i == 0 || !isIdentChar(s[i - 1]))) {
                const qsizetype identEnd = readIdent(s, i);
                const QString ident = s.mid(i, identEnd - i);
                if (identEnd < s.size() && s[identEnd] == QLatin1Char('#')) {
                    const QString v = specialVar(ident);
                    if (!v.isEmpty()) {
                        r += v;
                        i = identEnd + 1;
                        continue;
                    }
                }
                // Outside angle brackets a field reference needs a known dataset: the report
                // dataset pattern, or a key of the context's datasets in lower case.
                if (isReportDatasetName(ident) || ctx.datasets.contains(ident.toLower())) {
                    QString field;
                    const qsizetype fieldEnd = readFieldAfterDot(s, identEnd, &field);
                    if (fieldEnd > 0) {
                        r += fieldVar(ident, field);
                        i = fieldEnd;
                        continue;
                    }
                }
                AggregateKind kind;
                qsizetype open = identEnd;
                while (open < s.size() && s[open].isSpace())
                    ++open;
                if (aggregateKind(ident, &kind) && open < s.size() && s[open] == QLatin1Char('(')) {
                    qsizetype close = -1;
                    QStringList args = callArguments(s, open, &close);
                    if (close > 0 && translateAggregate(kind, args, &r)) {
                        i = close + 1;
                        continue;
                    }
                }
                // Unmatched identifiers are copied whole and scanning resumes after them, so the
                // arguments of an untranslated call are then scanned as ordinary text.
                r += ident;
                i = identEnd;
                continue;
            }
            r += c;
            ++i;
        }
        return r;
    }

    // args is taken by value because a trailing band argument is removed from it. Count accepts
    // zero or one argument, so Count(MasterData1) counts that band with an empty argument; the
    // others need exactly one non-empty argument. Arguments are stored as written. On false, r is
    // untouched and run keeps the call as a plain function call.
    bool translateAggregate(AggregateKind kind, QStringList args, QString* r)
    {
        AggregateRef agg;
        agg.kind = kind;
        if (!args.isEmpty() && isBand(args.last())) {
            agg.band = args.takeLast().trimmed();
        }
        if (kind == AggregateKind::Count) {
            if (args.size() > 1)
                return false;
            agg.argument = args.value(0);
        } else {
            if (args.size() != 1 || args[0].isEmpty())
                return false;
            // Min(a, b) of the library: two plain arguments and no band.
            if ((kind == AggregateKind::Min || kind == AggregateKind::Max) && agg.band.isEmpty() &&
                !args[0].contains(QLatin1Char('<')) && !args[0].contains(QLatin1Char('.')))
                return false;
            agg.argument = args[0];
        }
        agg.variable = newVar("a");
        out.aggregates.push_back(agg);
        *r += agg.variable;
        return true;
    }
};

} // namespace

// Each '[' opens an expression that ends at its matching ']', with nesting counted and quoted text
// skipped. "Total: [Sum(x)] EUR" gives the literal "Total: ", the expression "Sum(x)" and the
// literal " EUR". An unclosed '[' and everything after it stay literal.
std::vector<TextPart> splitText(const QString& text)
{
    std::vector<TextPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        int depth = 0;
        qsizetype j = i;
        qsizetype close = -1;
        while (j < text.size()) {
            const QChar c = text[j];
            if ((c == QLatin1Char('\'') || c == QLatin1Char('"')) && depth > 0) {
                j = skipQuoted(text, j);
                continue;
            }
            if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && --depth == 0) {
                close = j;
                break;
            }
            ++j;
        }
        if (close < 0) {
            literal += text.mid(i);
            break;
        }
        // Empty literals are never stored, so two adjacent expressions give two parts with nothing
        // between them.
        if (!literal.isEmpty())
            parts.push_back({false, literal});
        literal.clear();
        parts.push_back({true, text.mid(i + 1, close - i - 1)});
        i = close + 1;
    }
    if (!literal.isEmpty())
        parts.push_back({false, literal});
    return parts;
}

bool hasExpressions(const QString& text)
{
    for (const TextPart& p : splitText(text))
        if (p.isExpression)
            return true;
    return false;
}

TranslatedExpression translateExpression(const QString& expression, const ExpressionContext& context)
{
    // Each call starts with empty output; only the context's counter carries over between calls.
    Translator t{context, {}};
    t.out.pascal = t.run(expression);
    return t.out;
}

bool isReportDatasetName(const QString& name)
{
    // Matches the whole name in any case: frxDBDataset followed by a number without a leading
    // zero, or frxQR1 to frxQR8.
    static const QRegularExpression re(QStringLiteral("^(frxDBDataset[1-9][0-9]*|frxQR[1-8])$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

} // namespace velmora::reports
