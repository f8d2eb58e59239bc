#include "data/numbering/invoicing_id.h"

#include "data/database.h"
#include "data/numbering/key_search.h"
#include "data/numbering/next_index.h"

#include <optional>

namespace velmora {

namespace {

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

struct Counter {
    QString digits;
};

// The greatest counter among keys of exactly `length` characters that are `prefix`
// (case ignored, as LIKE does) followed by digits. Keys of the same length carry
// counters of the same width, so text order is number order.
Result<std::optional<Counter>> greatestCounterOfLength(numbering::KeySearch& search, int length, const QString& prefix,
                                                       const QStringList& variants)
{
    const QString pattern = prefix + QLatin1Char('%');
    std::optional<Counter> best;
    auto consider = [&](const QString& key) {
        const QStringView counter = QStringView(key).mid(prefix.size());
        if (key.size() <= prefix.size() || key.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0
            || !allDigits(counter))
            return false;
        if (!best || best->digits < counter.toString())
            best = Counter{counter.toString()};
        return true;
    };
    // Walk down from the greatest matching key, past the odd ones; with ranges that
    // begin at prefix + "0" only hand-typed keys such as 26A0-X can be in the way.
    auto walk = [&](const QString& lo, QString hi) -> Status {
        while (true) {
            Result<std::optional<QString>> key = search.greatestKey(length, lo, hi, pattern);
            if (!key)
                return key.error();
            if (!key->has_value() || consider(key->value()))
                return Status::success();
            hi = key->value();
        }
    };
    if (variants.isEmpty()) {
        Status s = walk({}, {});
        if (!s)
            return s.error();
    } else {
        for (const QString& v : variants) {
            Status s = walk(v + QLatin1Char('0'), v + QLatin1Char(':'));
            if (!s)
                return s.error();
        }
    }
    return best;
}

} // namespace

Result<QString> GetInvoicingID(Database& db, const QString& table, const QString& field, const QString& series,
                               QDate today)
{
    Result<numbering::KeyColumn> column = numbering::resolveKeyColumn(db, table, field);
    if (!column)
        return column.error();
    const QString yy = QStringLiteral("%1").arg(today.year() % 100, 2, 10, QLatin1Char('0'));
    const QString prefix = yy + series;
    const QString first = prefix + QStringLiteral("00001");

    // Without the index the search still answers, only more slowly.
    (void)ensureKeyLengthIndex(db, column->table, column->field);
    numbering::KeySearch search(db, *column);
    const QStringList variants = search.rangesUsable() ? numbering::KeySearch::caseVariants(prefix) : QStringList();

    Result<std::optional<int>> length = search.longestLength();
    while (true) {
        if (!length)
            return length.error();
        if (!length->has_value() || length->value() <= prefix.size())
            return first;
        const int l = length->value();
        Result<std::optional<Counter>> counter = greatestCounterOfLength(search, l, prefix, variants);
        if (!counter)
            return counter.error();
        if (counter->has_value()) {
            Result<QString> next = qGetNextIndex(counter->value().digits, int(counter->value().digits.size()));
            if (!next)
                return next.error();
            return prefix + next.value();
        }
        length = search.longestLength(l);
    }
}

} // namespace velmora
