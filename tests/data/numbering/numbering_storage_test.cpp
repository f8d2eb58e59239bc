// Keys and document numbers from stored keys, on SQLite (and on PostgreSQL when the
// same file is built for it).

#include "data/numbering/invoicing_id.h"
#include "data/numbering/next_database_id.h"
#include "tests/data/numbering/test_backend.h"

#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

using namespace velmora;
using velmora::testing::ScratchDatabase;

namespace {

// Each test gets its own scratch database, and the tables it names are dropped when m_scratch is
// destroyed.
class NumberingStorage : public ::testing::Test {
protected:
    // Skips when the PostgreSQL build has no server configured, and fails on any other open error.
    void SetUp() override { VELMORA_OPEN_SCRATCH(m_scratch); }

    // A fresh key table holding `keys`.
    QString tableWith(const QStringList& keys)
    {
        // m_scratch.table makes a name unique to the process and records it for dropping, so a
        // test may call tableWith many times.
        const QString t = m_scratch.table(QStringLiteral("NUM"));
        Status created = m_scratch.createKeyTable(t);
        EXPECT_TRUE(created.ok()) << qPrintable(created.ok() ? QString() : created.error().message());
        Status filled = m_scratch.insertKeys(t, keys);
        EXPECT_TRUE(filled.ok()) << qPrintable(filled.ok() ? QString() : filled.error().message());
        return t;
    }

    // Every expectation made through next checks two code paths: the direct query and the scan
    // must agree, and the test compares the direct result.
    QString next(const QString& table, const QString& pattern = {})
    {
        Result<QString> fast = qGetNextDataBaseId(db(), table, QStringLiteral("ID_") + table, pattern);
        Result<QString> scan = qGetNextDataBaseIdByScan(db(), table, QStringLiteral("ID_") + table, pattern);
        EXPECT_TRUE(fast.ok()) << qPrintable(fast.ok() ? QString() : fast.error().message());
        EXPECT_TRUE(scan.ok()) << qPrintable(scan.ok() ? QString() : scan.error().message());
        if (fast.ok() && scan.ok())
            EXPECT_EQ(fast.value(), scan.value()) << qPrintable(pattern);
        return fast.ok() ? fast.value() : QStringLiteral("<error>");
    }

    // The default date makes the year prefix 26, matching the stored keys the cases use.
    QString invoicing(const QString& table, const QString& series, QDate today = QDate(2026, 3, 1))
    {
        Result<QString> r = GetInvoicingID(db(), table, QStringLiteral("ID_") + table, series, today);
        EXPECT_TRUE(r.ok()) << qPrintable(r.ok() ? QString() : r.error().message());
        return r.ok() ? r.value() : QStringLiteral("<error>");
    }

    Database& db() { return m_scratch.db(); }
    ScratchDatabase m_scratch;
};

QStringList keys(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* k : list)
        out.append(QString::fromUtf8(k));
    return out;
}

// The PostgreSQL build gets its own suite name, so ctest tells the two apart.
#ifdef VELMORA_TEST_POSTGRES
using NumberingStoragePostgres = NumberingStorage;
#define NUMBERING_SUITE NumberingStoragePostgres
#else
#define NUMBERING_SUITE NumberingStorage
#endif

} // namespace

TEST_F(NUMBERING_SUITE, NextKeyTakesTheGreatestOfTheLongestKeys)
{
    EXPECT_EQ(next(tableWith({})), QString()); // empty table: the caller's first key
    // Only the longest keys compete. "10" outranks "9" by length, so the next key is 11 even
    // though "9" sorts higher as text.
    EXPECT_EQ(next(tableWith(keys({"9", "10"}))), QStringLiteral("11"));
    // "12" is shorter than the six-character keys and is ignored. The greatest of those, "000010",
    // gives "000011" with its width kept.
    EXPECT_EQ(next(tableWith(keys({"000009", "000010", "12"}))), QStringLiteral("000011"));
    // Among the three-character keys "ABC" sorts last, and a key with no digit gets a 1 appended.
    EXPECT_EQ(next(tableWith(keys({"001", "002", "ABC"}))), QStringLiteral("ABC1"));
    EXPECT_EQ(next(tableWith(keys({"A98", "A99"}))), QStringLiteral("A100"));

    const QString t = tableWith(keys({"26F00041", "26f00050", "26G00001", "25F00099", "26AB00003", "26A00007"}));
    EXPECT_EQ(next(t, QStringLiteral("26F%")), QStringLiteral("26f00051")); // LIKE ignores case
    // Both "26AB00003" (nine characters) and "26A00007" (eight) match, and the longer one wins,
    // giving a series-AB key for an A pattern.
    EXPECT_EQ(next(t, QStringLiteral("26A%")), QStringLiteral("26AB00004")); // the plain rule; see GetInvoicingID
    EXPECT_EQ(next(t, QStringLiteral("27%")), QString());
    EXPECT_EQ(next(t, QStringLiteral("%F%")), QStringLiteral("26f00051"));   // not a prefix: the scan
    // An underscore matches any one character, so this pattern is not a plain prefix either.
    EXPECT_EQ(next(t, QStringLiteral("2_F%")), QStringLiteral("26f00051"));
    EXPECT_EQ(next(t, QStringLiteral("O'%")), QString());                    // a quote is data, not SQL
}

TEST_F(NUMBERING_SUITE, RefusesUnknownNamesBeforeRunningAnything)
{
    const QString t = tableWith(keys({"1"}));
    // The unknown table, the unknown field and a field name that carries SQL text are each
    // refused, because they match no name in the schema.
    EXPECT_FALSE(qGetNextDataBaseId(db(), QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("ID")).ok());
    EXPECT_FALSE(qGetNextDataBaseId(db(), t, QStringLiteral("ID_X")).ok());
    EXPECT_FALSE(qGetNextDataBaseId(db(), t, QStringLiteral("ID_") + t + QStringLiteral("]) FROM x; --")).ok());
    // names are found whatever their case
    EXPECT_EQ(qGetNextDataBaseId(db(), t.toLower(), (QStringLiteral("ID_") + t).toLower()).value(), QStringLiteral("2"));
}

TEST_F(NUMBERING_SUITE, DigitPartTooLongIsAnErrorForTheCaller)
{
    // Twenty nines do not fit a 64-bit integer, so the next key cannot be formed.
    const QString t = tableWith(keys({"A99999999999999999999"}));
    EXPECT_FALSE(qGetNextDataBaseId(db(), t, QStringLiteral("ID_") + t).ok());
}

namespace {

// Random key sets mixing padded and unpadded numbers, document keys of several series
// and years (some past the fifth counter digit), hand-typed keys and keys holding
// LIKE's own wildcards; and patterns over them.
QStringList randomKeys(QRandomGenerator& rng, int count)
{
    // The series include a lowercase f next to F, a two-letter series, one ending in a hyphen, a
    // non-ASCII letter and no series at all. As a result, prefixes overlap and some differ only by
    // case.
    const QStringList series{QStringLiteral("A"), QStringLiteral("AB"), QStringLiteral("F"), QStringLiteral("f"),
                             QStringLiteral("R"), QStringLiteral("B-"), QStringLiteral("Ñ"), QString()};
    // Hand-typed keys draw from this alphabet. Its % and _ turn some of the prefix patterns built
    // below into wildcards.
    const QString alphabet = QStringLiteral("0123456789ABFabf-_% .ñÑ");
    auto randomKey = [&]() -> QString {
        switch (rng.bounded(5)) {
        // A number below 100000, zero-padded to a width from 1 to 6. For example, 42 with width 4
        // gives "0042", and a number wider than its width is not cut.
        case 0: return QStringLiteral("%1").arg(rng.bounded(100000), int(rng.bounded(1, 7)), 10, QLatin1Char('0'));
        case 1: return QString::number(rng.bounded(2000));
        case 2:
        case 3: {
            // One counter in ten lies between 99990 and 100009. Those past 99999 get six digits,
            // so 100003 becomes "100003" while 99995 stays "99995". A year from 24 to 26 and a
            // random series come first, as in "26F00041".
            const int counter = rng.bounded(10) == 0 ? 99990 + rng.bounded(20) : rng.bounded(300);
            return QStringLiteral("%1%2%3")
                .arg(24 + rng.bounded(3))
                .arg(series[rng.bounded(series.size())])
                .arg(counter, counter > 99999 ? 6 : 5, 10, QLatin1Char('0'));
        }
        default: {
            QString k;
            // Keys of one to ten characters, none of which need hold a digit.
            for (int i = 0, n = rng.bounded(1, 11); i < n; ++i)
                k += alphabet[rng.bounded(alphabet.size())];
            return k;
        }
        }
    };
    // Keys form a primary key, so duplicates are dropped and drawing goes on until count distinct
    // keys exist.
    QSet<QString> unique;
    while (unique.size() < count)
        unique.insert(randomKey());
    return QStringList(unique.begin(), unique.end());
}

QStringList patternsOver(QRandomGenerator& rng, const QStringList& stored)
{
    // The fixed patterns cover no pattern, everything, case variants of one series, a series with
    // a hyphen, a non-ASCII start and patterns that are not prefixes.
    QStringList patterns{QString(), QStringLiteral("%"), QStringLiteral("26F%"), QStringLiteral("26f%"),
                         QStringLiteral("26A%"), QStringLiteral("25%"), QStringLiteral("0%"), QStringLiteral("ñ%"),
                         QStringLiteral("26B-%"), QStringLiteral("%A%"), QStringLiteral("26_%")};
    for (int i = 0; i < 8 && !stored.isEmpty(); ++i) {
        const QString k = stored[rng.bounded(stored.size())];
        // Up to eight more patterns are prefixes of stored keys, from empty to the whole key, plus
        // %. Such a prefix may itself hold % or _.
        patterns.append(k.left(rng.bounded(k.size() + 1)) + QLatin1Char('%'));
    }
    return patterns;
}

void expectQuickEqualsScan(Database& db, const QString& table, const QStringList& patterns, int round)
{
    const QString field = QStringLiteral("ID_") + table;
    for (const QString& p : patterns) {
        // The optional results are compared whole, so both functions must also agree on when no
        // key is found.
        Result<std::optional<QString>> fast = qGetLastDataBaseKey(db, table, field, p);
        Result<std::optional<QString>> scan = qGetLastDataBaseKeyByScan(db, table, field, p);
        ASSERT_TRUE(fast.ok()) << qPrintable(fast.error().message());
        ASSERT_TRUE(scan.ok()) << qPrintable(scan.error().message());
        EXPECT_EQ(fast.value(), scan.value()) << "round " << round << " pattern '" << qPrintable(p) << "'";
    }
}

} // namespace

TEST_F(NUMBERING_SUITE, QuickSearchEqualsTheTwoStatementScan)
{
    // A fixed seed makes every round reproducible. Round 0 uses an empty table, and later rounds
    // use 1 to 249 keys.
    QRandomGenerator rng(20260313);
    for (int round = 0; round < 12; ++round) {
        const QStringList stored = randomKeys(rng, round == 0 ? 0 : rng.bounded(1, 250));
        expectQuickEqualsScan(db(), tableWith(stored), patternsOver(rng, stored), round);
    }
}

// A linguistic collation orders keys by their letters first ("26A-5" between "26A" and
// "26A."), so key ranges no longer equal prefixes; the search must notice and still
// give the scan's answer.
TEST_F(NUMBERING_SUITE, QuickSearchEqualsTheScanUnderALinguisticCollation)
{
    if (db().backend() != sql::Backend::PostgreSQL)
        GTEST_SKIP() << "collations of this kind are PostgreSQL's";
    const QString t = m_scratch.table(QStringLiteral("NUMC"));
    // The collation and its table are made with raw SQL, since createKeyTable takes no collation.
    // The double quotes keep the mixed-case names.
    QSqlQuery q(db().connection());
    // Punctuation ignored at the first level, as glibc's locales do.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE COLLATION IF NOT EXISTS velmora_shifted "
                                      "(provider = icu, locale = 'es-u-ka-shifted')")))
        << qPrintable(Database::errorText(q));
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"%1\" (\"ID_%1\" VARCHAR(32) COLLATE velmora_shifted PRIMARY KEY)")
                           .arg(t)))
        << qPrintable(Database::errorText(q));
    // The table was made outside Database's own calls, so its schema view is invalidated before
    // names are looked up.
    db().invalidateSchema();
    QRandomGenerator rng(7);
    const QStringList stored = randomKeys(rng, 400);
    ASSERT_TRUE(m_scratch.insertKeys(t, stored).ok());
    expectQuickEqualsScan(db(), t, patternsOver(rng, stored), 0);
    // Under this collation, GetInvoicingID is only required to succeed, not to give a particular
    // key.
    EXPECT_EQ(GetInvoicingID(db(), t, QStringLiteral("ID_") + t, QStringLiteral("A"), QDate(2026, 1, 1)).ok(), true);
}

TEST_F(NUMBERING_SUITE, InvoicingIdByYearSeriesAndCounter)
{
    struct Case {
        QStringList stored;
        const char* series;
        QDate today;
        const char* expected;
    };
    const QDate d2026(2026, 3, 1);
    const Case cases[] = {
        {{}, "F", d2026, "26F00001"},
        {keys({"26F00041", "26F00040"}), "F", d2026, "26F00042"},
        {keys({"25F00099"}), "F", QDate(2026, 1, 1), "26F00001"},       // a new year restarts
        {keys({"25F00099"}), "F", QDate(2025, 12, 31), "25F00100"},
        {keys({"26A00041", "26AB00003"}), "A", d2026, "26A00042"},     // series AB is not series A
        {keys({"26A00041", "26AB00003"}), "AB", d2026, "26AB00004"},
        {keys({"26F99999"}), "F", d2026, "26F100000"},                  // the counter grows a digit
        {keys({"26F99999", "26F100000"}), "F", d2026, "26F100001"},
        {keys({"26F00041", "26F-EXTRA", "26F00041-B"}), "F", d2026, "26F00042"}, // hand-typed keys skipped
        {keys({"26F00041"}), "", d2026, "2600001"},                     // empty series: year + digits only
        {keys({"2600007", "26F00041"}), "", d2026, "2600008"},
        {keys({"26F00041"}), "f", d2026, "26f00042"},                   // LIKE ignores case; prefix as asked
        {keys({"26RF00004", "26F00041"}), "RF", d2026, "26RF00005"},
        {keys({"05F00001"}), "F", QDate(2005, 6, 1), "05F00002"},
        {keys({"26O'00003"}), "O'", d2026, "26O'00004"},
        {keys({"26F41"}), "F", d2026, "26F42"},                         // a short counter keeps its width
    };
    for (const Case& c : cases) {
        const QString t = tableWith(c.stored);
        EXPECT_EQ(invoicing(t, QString::fromUtf8(c.series), c.today), QString::fromUtf8(c.expected))
            << qPrintable(c.stored.join(QLatin1Char(','))) << " series " << c.series;
    }
}

TEST_F(NUMBERING_SUITE, InvoicingIdCounterTooLongIsAnError)
{
    // A 20-digit counter does not fit a 64-bit integer, so no key can be formed.
    const QString t = tableWith(keys({"26F12345678901234567890"}));
    EXPECT_FALSE(GetInvoicingID(db(), t, QStringLiteral("ID_") + t, QStringLiteral("F"), QDate(2026, 1, 1)).ok());
}
