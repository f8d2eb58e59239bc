/*
 * Finds the greatest of the longest keys of a column through indexed MAX queries. Two process-wide
 * caches sit under one mutex: which columns already have their length index, and whether key
 * ranges are usable on a PostgreSQL column. Both are keyed by database identity, table and field.
 * resolveKeyColumn gives the schema's spelling used in the statements. lastKeyWithPrefix asks
 * longestLength for the greatest length and tries greatestKey at it, once per case spelling of the
 * prefix when ranges are usable. It steps down to the next shorter length until a key matches.
 */
#include "data/numbering/key_search.h"

#include "data/database.h"
#include "data/localization/shown_text.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace velmora {

namespace {

// More spellings than this and the per-spelling ranges cost more than they save.
constexpr int kMaxCaseVariants = 16;

// Standard SQL identifier quoting for the DDL: embedded double quotes are doubled, so a"b becomes
// "a""b".
QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Tells databases apart so caches for one file or server don't answer for another; PostgreSQL is
// told by host, port and database name.
QString databaseIdentity(const Database& db)
{
    const ConnectionSettings& s = db.settings();
    if (s.backend == sql::Backend::SQLite)
        return QStringLiteral("sqlite:") + s.file;
    return QStringLiteral("pg:%1:%2/%3").arg(s.host).arg(s.port).arg(s.database);
}

QString cacheKey(const Database& db, const numbering::KeyColumn& c)
{
    // A control-character separator keeps table and field from running together, so a+bc and ab+c
    // give different keys.
    return databaseIdentity(db) + QChar(0x1f) + c.table + QChar(0x1f) + c.field;
}

// Function-local statics, made on first use and shared by the whole process; each access below
// holds this mutex.
QMutex& cacheMutex()
{
    static QMutex m;
    return m;
}
QSet<QString>& indexedColumns()
{
    static QSet<QString> s;
    return s;
}
QHash<QString, bool>& rangeSafety()
{
    static QHash<QString, bool> h;
    return h;
}

// Compared in lower case against the byte-order collation names.
bool isByteOrderCollation(const QString& name)
{
    const QString n = name.toLower();
    return n == QStringLiteral("c") || n == QStringLiteral("posix") || n == QStringLiteral("ucs_basic")
        || n == QStringLiteral("c.utf8") || n == QStringLiteral("c.utf-8") || n == QStringLiteral("pg_c_utf8");
}

// On PostgreSQL a linguistic collation orders "26A-5" between "26A" and "26A." by its
// letters alone, so a range no longer equals a prefix. Only byte-order collations
// keep the equivalence.
bool postgresRangesUsable(Database& db, const numbering::KeyColumn& c)
{
    // Reads the column's own collation and the database's default collate and locale provider.
    QSqlQuery q(db.connection());
    q.prepare(QStringLiteral(
        "SELECT co.collname, d.datcollate, d.datlocprovider::text "
        "FROM pg_attribute a JOIN pg_class t ON t.oid = a.attrelid "
        "LEFT JOIN pg_collation co ON co.oid = a.attcollation "
        "CROSS JOIN pg_database d "
        "WHERE t.relname = ? AND a.attname = ? AND pg_table_is_visible(t.oid) "
        "AND d.datname = current_database()"));
    q.addBindValue(c.table);
    q.addBindValue(c.field);
    // A failed or empty catalogue read counts as unusable, so searches fall back to the LIKE
    // without ranges.
    if (!q.exec() || !q.next())
        return false;
    const QString column = q.value(0).toString();
    // An explicit column collation decides alone; otherwise the database default must have
    // provider "c" and a byte-order collate.
    if (!column.isEmpty() && column != QStringLiteral("default"))
        return isByteOrderCollation(column);
    return q.value(2).toString() == QStringLiteral("c") && isByteOrderCollation(q.value(1).toString());
}

} // namespace

Status ensureKeyLengthIndex(Database& db, const QString& table, const QString& field)
{
    Result<numbering::KeyColumn> column = numbering::resolveKeyColumn(db, table, field);
    if (!column)
        return column.error();
    const QString key = cacheKey(db, *column);
    {
        // The set is checked under the lock, but the lock is not held while the index is made; the
        // key is added only after a successful commit.
        QMutexLocker lock(&cacheMutex());
        if (indexedColumns().contains(key))
            return Status::success();
    }
    // PostgreSQL cuts identifiers at 63 bytes; the cut name is stable, so IF NOT EXISTS
    // still recognises the index made by an earlier run.
    QString name = QStringLiteral("vlen_%1_%2").arg(column->table, column->field);
    // A name over 63 UTF-8 bytes is replaced by vlen_ and the hex hash of the full name.
    if (name.toUtf8().size() > 63)
        name = QStringLiteral("vlen_%1").arg(QString::number(qHash(name), 16));
    const QString ddl = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (LENGTH(%3), %3)")
                            .arg(quoted(name), quoted(column->table), quoted(column->field));

    Transaction tx = db.transaction();
    QSqlQuery q(db.connection());
    if (!q.exec(ddl)) {
        // The error text is taken before the rollback.
        const QString detail = Database::errorText(q);
        tx.rollback();
        return Error(VTEXT("No se pudo crear el índice de claves de la tabla %1."), {column->table}, detail);
    }
    // A failed commit is returned without marking the column, so the next call tries again.
    Status committed = tx.commit();
    if (!committed)
        return committed;
    QMutexLocker lock(&cacheMutex());
    indexedColumns().insert(key);
    return Status::success();
}

namespace numbering {

Result<KeyColumn> resolveKeyColumn(Database& db, const QString& table, const QString& field)
{
    const sql::SchemaInfo& schema = db.schema();
    // An empty name from the schema lookup means no such table.
    const QString t = schema.tableName(table);
    if (t.isEmpty())
        return Error(VTEXT("La tabla %1 no existe."), {table});
    // The first column equal to field, case ignored, is taken.
    for (const sql::ColumnInfo& c : schema.columns(t)) {
        if (c.name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        // Names go into statements between brackets; one that could close them is refused.
        if (t.contains(QLatin1Char(']')) || c.name.contains(QLatin1Char(']')))
            break;
        return KeyColumn{t, c.name};
    }
    return Error(VTEXT("La tabla %1 no tiene el campo %2."), {t, field});
}

std::optional<QString> plainPrefix(const QString& likePattern)
{
    // Example: "26A%" gives "26A"; "26_%" and "26A" give nullopt, since _ is a wildcard and the
    // second lacks the final %.
    if (likePattern.isEmpty())
        return QString();
    if (!likePattern.endsWith(QLatin1Char('%')))
        return std::nullopt;
    const QString prefix = likePattern.chopped(1);
    for (QChar c : prefix)
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char('\\'))
            return std::nullopt;
    return prefix;
}

KeySearch::KeySearch(Database& db, KeyColumn column) : m_db(db), m_column(std::move(column))
{
    // SQLite keeps the default true. For PostgreSQL the answer is cached per column; the catalogue
    // query runs unlocked, and a thread that raced it overwrites the entry.
    if (db.backend() == sql::Backend::PostgreSQL) {
        const QString key = cacheKey(db, m_column);
        QMutexLocker lock(&cacheMutex());
        auto it = rangeSafety().constFind(key);
        if (it != rangeSafety().constEnd()) {
            m_rangesUsable = *it;
        } else {
            lock.unlock();
            m_rangesUsable = postgresRangesUsable(db, m_column);
            lock.relock();
            rangeSafety().insert(key, m_rangesUsable);
        }
    }
}

Result<std::optional<int>> KeySearch::longestLength(std::optional<int> below)
{
    // Names come from the resolved KeyColumn; the only value, the length bound, is a bound
    // parameter.
    QString sql = QStringLiteral("SELECT MAX(LEN([%1])) AS L FROM [%2]").arg(m_column.field, m_column.table);
    QVariantMap params;
    if (below) {
        sql += QStringLiteral(" WHERE LEN([%1]) < :BELOW").arg(m_column.field);
        params.insert(QStringLiteral("BELOW"), *below);
    }
    Result<QVariant> v = m_db.scalar(sql, params);
    if (!v)
        return v.error();
    // MAX over no rows is NULL, which becomes nullopt.
    if (!v->isValid() || v->isNull())
        return std::optional<int>();
    return std::optional<int>(v->toInt());
}

Result<std::optional<QString>> KeySearch::greatestKey(int length, const QString& lo, const QString& hi,
                                                      const QString& likePattern)
{
    // lo is inclusive and hi exclusive, so [v, rangeEnd(v)) holds exactly the keys beginning with
    // v when ranges are usable.
    QString sql = QStringLiteral("SELECT MAX([%1]) AS M FROM [%2] WHERE LEN([%1]) = :LEN")
                      .arg(m_column.field, m_column.table);
    QVariantMap params{{QStringLiteral("LEN"), length}};
    if (!lo.isEmpty()) {
        sql += QStringLiteral(" AND [%1] >= :LO").arg(m_column.field);
        params.insert(QStringLiteral("LO"), lo);
    }
    if (!hi.isEmpty()) {
        sql += QStringLiteral(" AND [%1] < :HI").arg(m_column.field);
        params.insert(QStringLiteral("HI"), hi);
    }
    if (!likePattern.isEmpty()) {
        sql += QStringLiteral(" AND [%1] LIKE :PATTERN").arg(m_column.field);
        params.insert(QStringLiteral("PATTERN"), likePattern);
    }
    Result<QVariant> v = m_db.scalar(sql, params);
    if (!v)
        return v.error();
    if (!v->isValid() || v->isNull())
        return std::optional<QString>();
    return std::optional<QString>(v->toString());
}

QStringList KeySearch::caseVariants(const QString& prefix)
{
    // Starts from one empty spelling and multiplies by each character's distinct forms: "26f"
    // gives "26f" and "26F".
    QStringList variants{QString()};
    for (QChar c : prefix) {
        // Surrogate pairs are not split into case forms; the list is empty.
        if (c.isSurrogate())
            return {};
        QList<QChar> forms{c};
        for (QChar f : {c.toLower(), c.toUpper()})
            if (!forms.contains(f))
                forms.append(f);
        // Checked before expanding, so the list never exceeds kMaxCaseVariants; five cased letters
        // would need 32.
        if (variants.size() * forms.size() > kMaxCaseVariants)
            return {};
        QStringList next;
        for (const QString& v : variants)
            for (QChar f : forms)
                next.append(v + f);
        variants = next;
    }
    // Every spelling needs a range end, or no ranges are used at all.
    for (const QString& v : variants)
        if (!v.isEmpty() && rangeEnd(v).isEmpty())
            return {};
    return variants;
}

QString KeySearch::rangeEnd(const QString& prefix)
{
    if (prefix.isEmpty())
        return QString();
    // Example: "26A" gives "26B".
    const char16_t last = prefix.back().unicode();
    // The following code unit must itself be a character of the BMP, so that code-unit
    // and code-point order agree on it.
    if (last >= 0xD7FF && last < 0xE000)
        return QString();
    // 0xFFFF has no successor within one code unit.
    if (last >= 0xFFFF)
        return QString();
    return prefix.chopped(1) + QChar(char16_t(last + 1));
}

Result<std::optional<QString>> KeySearch::lastKeyWithPrefix(const QString& prefix)
{
    // An empty prefix adds no LIKE and matches every key.
    const QString pattern = prefix.isEmpty() ? QString() : prefix + QLatin1Char('%');
    const QStringList variants = (m_rangesUsable && !prefix.isEmpty()) ? caseVariants(prefix) : QStringList();

    Result<std::optional<int>> length = longestLength();
    while (true) {
        if (!length)
            return length.error();
        // Shorter keys cannot hold the prefix, so the search ends there.
        if (!length->has_value() || length->value() < prefix.size())
            return std::optional<QString>();
        const int l = length->value();

        std::optional<QString> best;
        if (variants.isEmpty()) {
            Result<std::optional<QString>> k = greatestKey(l, {}, {}, pattern);
            if (!k)
                return k.error();
            best = *k;
        } else {
            // One range per spelling; the LIKE keeps the database's own idea of a
            // match, and the greatest of the ranges' maxima is the maximum of all.
            for (const QString& v : variants) {
                Result<std::optional<QString>> k = greatestKey(l, v, rangeEnd(v), pattern);
                if (!k)
                    return k.error();
                if (!k->has_value())
                    continue;
                if (!best) {
                    best = *k;
                    continue;
                }
                // Compared by the database itself (two index lookups), so the answer
                // is its MAX() whatever the column's collation.
                Result<QVariant> higher = m_db.scalar(
                    QStringLiteral("SELECT MAX([%1]) AS M FROM [%2] WHERE LEN([%1]) = :LEN AND [%1] IN (:A, :B)")
                        .arg(m_column.field, m_column.table),
                    {{QStringLiteral("LEN"), l}, {QStringLiteral("A"), *best}, {QStringLiteral("B"), k->value()}});
                if (!higher)
                    return higher.error();
                // best is now the database's MAX of the two.
                best = higher->toString();
            }
        }
        if (best)
            return best;
        // No match at this length: try the next shorter one.
        length = longestLength(l);
    }
}

} // namespace numbering
} // namespace velmora
