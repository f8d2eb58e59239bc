/*
 * Finds the stored key that a new key follows, then raises it. Each lookup first resolves the
 * table and column through numbering::resolveKeyColumn. The quick path hands a plain prefix to
 * numbering::KeySearch. The scan path runs two scalar statements. Both feed nextFrom, which turns
 * "no key" into an empty text and otherwise calls qGetNextStringIndex.
 */
#include "data/numbering/next_database_id.h"

#include "data/database.h"
#include "data/numbering/key_search.h"
#include "data/numbering/next_index.h"

namespace velmora {

namespace {

// A lookup error passes through unchanged. A lookup that found no key gives an empty text, not an
// error.
Result<QString> nextFrom(const Result<std::optional<QString>>& last)
{
    if (!last)
        return last.error();
    if (!last->has_value())
        return QString();
    return qGetNextStringIndex(last->value());
}

} // namespace

Result<std::optional<QString>> qGetLastDataBaseKeyByScan(Database& db, const QString& table, const QString& field,
                                                         const QString& contains)
{
    Result<numbering::KeyColumn> column = numbering::resolveKeyColumn(db, table, field);
    if (!column)
        return column.error();
    // The statements splice these resolved names, not the caller's arguments.
    const QString& t = column->table;
    const QString& f = column->field;

    QVariantMap params;
    QString filter;
    // An empty pattern adds no filter, so every row counts.
    if (!contains.isEmpty()) {
        filter = QStringLiteral(" WHERE [%1] LIKE :PATTERN").arg(f);
        params.insert(QStringLiteral("PATTERN"), contains);
    }
    Result<QVariant> l = db.scalar(QStringLiteral("SELECT MAX(LEN([%1])) As L FROM [%2]%3").arg(f, t, filter), params);
    if (!l)
        return l.error();
    // MAX over no matching rows is NULL, which means no key rather than an error.
    if (!l->isValid() || l->isNull())
        return std::optional<QString>();

    // The second statement already has a WHERE, so the pattern joins with AND. PATTERN is still in
    // params from the first statement.
    if (!contains.isEmpty())
        filter = QStringLiteral(" AND [%1] LIKE :PATTERN").arg(f);
    // Example: keys "8", "9", "10" give L = 2, so the MAX among length-2 keys is "10", not "9".
    params.insert(QStringLiteral("L"), l->toInt());
    Result<QVariant> numero = db.scalar(
        QStringLiteral("SELECT MAX([%1]) AS Numero FROM [%2] WHERE LEN([%1]) = :L%3").arg(f, t, filter), params);
    if (!numero)
        return numero.error();
    if (!numero->isValid() || numero->isNull())
        return std::optional<QString>();
    return std::optional<QString>(numero->toString());
}

Result<QString> qGetNextDataBaseIdByScan(Database& db, const QString& table, const QString& field,
                                         const QString& contains)
{
    return nextFrom(qGetLastDataBaseKeyByScan(db, table, field, contains));
}

Result<std::optional<QString>> qGetLastDataBaseKey(Database& db, const QString& table, const QString& field,
                                                   const QString& contains)
{
    Result<numbering::KeyColumn> column = numbering::resolveKeyColumn(db, table, field);
    if (!column)
        return column.error();
    const std::optional<QString> prefix = numbering::plainPrefix(contains);
    // Only ok() of ensureKeyLengthIndex is looked at: on failure its error is not returned and the
    // scan answers instead.
    if (!prefix || !ensureKeyLengthIndex(db, column->table, column->field).ok())
        return qGetLastDataBaseKeyByScan(db, column->table, column->field, contains);
    numbering::KeySearch search(db, *column);
    return search.lastKeyWithPrefix(*prefix);
}

Result<QString> qGetNextDataBaseId(Database& db, const QString& table, const QString& field, const QString& contains)
{
    return nextFrom(qGetLastDataBaseKey(db, table, field, contains));
}

} // namespace velmora
