#include "data/numbering/next_index.h"

#include "data/localization/shown_text.h"

#include <limits>

namespace velmora {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

Error conversionError(const QString& text)
{
    return Error(VTEXT("'%1' no es un número entero válido."), {text});
}

} // namespace

Result<QString> qGetNextIndex(const QString& current, int digits)
{
    if (current.isEmpty())
        return QString();
    bool ok = false;
    const qint64 value = current.toLongLong(&ok, 10);
    // toLongLong accepts surrounding blanks; a key with blanks is not a number.
    if (!ok || current.trimmed() != current)
        return conversionError(current);
    if (value == std::numeric_limits<qint64>::max())
        return Error(VTEXT("'%1' no es un número entero válido."), {current},
                     QStringLiteral("the next value does not fit in a 64-bit integer"));
    const qint64 next = value + 1;
    QString text = QString::number(next < 0 ? -next : next);
    if (text.size() + (next < 0 ? 1 : 0) < digits)
        text = QString(digits - text.size() - (next < 0 ? 1 : 0), QLatin1Char('0')) + text;
    // The sign goes before the padding: "-0004", never "00-4".
    return next < 0 ? QStringLiteral("-") + text : text;
}

Result<QString> qGetNextStringIndex(const QString& current)
{
    if (current.isEmpty())
        return QString();

    QString digits;
    for (QChar c : current)
        if (isAsciiDigit(c))
            digits += c;

    if (digits.size() == current.size()) {
        if (current.front() == QLatin1Char('0'))
            return qGetNextIndex(current, int(current.size()));
        return qGetNextIndex(current, 0);
    }

    if (digits.isEmpty())
        return current + QLatin1Char('1');

    Result<QString> raised = qGetNextIndex(digits, int(digits.size()));
    if (!raised)
        return raised.error();
    const QString& n = raised.value();
    // N is longer than D only when every digit was 9 and the number gained a place;
    // the extra leading digits go where the first digit was.
    qsizetype from = 0;
    const qsizetype extra = n.size() - digits.size();
    QString key;
    key.reserve(current.size() + extra);
    bool first = true;
    for (QChar c : current) {
        if (!isAsciiDigit(c)) {
            key += c;
            continue;
        }
        if (first) {
            key += n.mid(0, extra + 1);
            from = extra + 1;
            first = false;
        } else {
            key += n.at(from++);
        }
    }
    return key;
}

} // namespace velmora
