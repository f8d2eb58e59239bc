// The server-mode source against a plain full query: every row in the same place
// whichever way the pages are read, on SQLite and (with VELMORA_TEST_PG) PostgreSQL.

#include "forms/server_mode_source.h"
#include "tests/data/numbering/test_backend.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

using namespace velmora;
using namespace velmora::forms;

namespace {

// One row as inserted, kept in memory so the expected order can be worked out without the
// database. A missing name is written as SQL NULL.
struct Row {
    QString key;
    std::optional<QString> name; // duplicates and nulls, to test the tie-breaker
    double amount = 0;
};

// Every test starts from the same 2500-row table. m_rows mirrors each row added through insert, in
// insertion order, so expectedKeys stays in step with the table.
class ServerModeSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_OPEN_SCRATCH(m_scratch);
        m_table = m_scratch.table(QStringLiteral("GRIDSRC"));
        ASSERT_TRUE(m_scratch
                        .createKeyTable(m_table, QStringLiteral("[Nombre] VARCHAR(50), [Importe] FLOAT, "
                                                                "[Grupo] VARCHAR(5)"))
                        .ok());
        // All 2500 inserts run inside one transaction that is committed once after the loop.
        Transaction tx = m_scratch.db().transaction();
        for (int i = 0; i < 2500; ++i) {
            Row r;
            // The key is i*7 mod 2500, padded to five digits. Because 7 and 2500 share no factor,
            // each of 00000..02499 appears exactly once, inserted out of order (i=1 gives 00007,
            // i=358 gives 00006). The padding makes text order equal number order.
            r.key = QStringLiteral("%1").arg(i * 7 % 2500, 5, 10, QLatin1Char('0'));
            // Every 97th row (i = 0, 97, …, 2425: 26 rows) gets no name. The rest cycle through 41
            // names, so each name is shared by about 60 rows and ties are common.
            if (i % 97 != 0)
                r.name = QStringLiteral("Nombre %1").arg(i % 41, 2, 10, QLatin1Char('0'));
            // Thirteen amounts from 0 to 18 in steps of 1.5, again with many ties.
            r.amount = (i % 13) * 1.5;
            // Odd i gets group A and even i gets group B.
            insert(r, i % 2 ? QStringLiteral("A") : QStringLiteral("B"));
        }
        ASSERT_TRUE(tx.commit().ok());
    }

    // A missing name is bound as a null QVariant typed as QString. The row reaches m_rows only
    // after the insert succeeded, because the ASSERT returns first on failure. Rows added inside
    // tests use the default group A.
    void insert(const Row& r, const QString& group = QStringLiteral("A"))
    {
        Result<int> ok = m_scratch.db().execute(
            QStringLiteral("INSERT INTO [%1] ([ID_%1], Nombre, Importe, Grupo) VALUES (:K, :N, :I, :G)").arg(m_table),
            {{QStringLiteral("K"), r.key},
             {QStringLiteral("N"), r.name ? QVariant(*r.name) : QVariant(QMetaType(QMetaType::QString))},
             {QStringLiteral("I"), r.amount},
             {QStringLiteral("G"), group}});
        ASSERT_TRUE(ok.ok()) << qPrintable(ok.error().message());
        m_rows.append(r);
    }

    // The keys in the order the list must show: nulls smallest, then the key.
    QStringList expectedKeys(const QString& field, Qt::SortOrder order, const QString& contains = {}) const
    {
        // The filter is a case-insensitive substring match on the name; a null name never matches
        // a non-empty filter.
        QList<Row> rows;
        for (const Row& r : m_rows)
            if (contains.isEmpty() || (r.name && r.name->contains(contains, Qt::CaseInsensitive)))
                rows.append(r);
        // For Nombre, a null name sorts below any text. For Importe, rows order by amount. In
        // every case ties, and any other or empty field, fall back to the key.
        auto less = [&](const Row& a, const Row& b) {
            if (field == QLatin1String("Nombre") && a.name != b.name) {
                if (!a.name)
                    return true;
                if (!b.name)
                    return false;
                return *a.name < *b.name;
            }
            if (field == QLatin1String("Importe") && a.amount != b.amount)
                return a.amount < b.amount;
            return a.key < b.key;
        };
        std::sort(rows.begin(), rows.end(), less);
        // Descending reverses the whole ascending list, so tied rows also come out in descending
        // key order. For example, two rows named "Nombre 05" with keys 00035 and 00322 ascend as
        // 00035, 00322 and descend as 00322, 00035, and the source must reverse its tie-breaker
        // the same way.
        if (order == Qt::DescendingOrder)
            std::reverse(rows.begin(), rows.end());
        QStringList keys;
        for (const Row& r : rows)
            keys.append(r.key);
        return keys;
    }

    // Opens over the whole table unless sql is given, keyed on ID_<table>. With 100-row pages and
    // 3 cached pages, the 2500 rows span 25 pages while only 3 are cached.
    void openSource(ServerModeSource& s, const QString& sql = {})
    {
        s.setDatabase(&m_scratch.db());
        s.setSQL(sql.isEmpty() ? QStringLiteral("SELECT * FROM [%1]").arg(m_table) : sql);
        s.setKeyFieldNames(QStringLiteral("ID_") + m_table);
        s.setPageSize(100);
        s.setCachedPages(3);
        Status st = s.open();
        ASSERT_TRUE(st.ok()) << qPrintable(st.error().message());
    }

    // Returns the first key value of a row as text. For a row with no key the list is empty,
    // value(0) gives an invalid QVariant, and the result is an empty string.
    static QString keyAt(const ServerModeSource& s, int row) { return s.keyOfRow(row).value(0).toString(); }

    velmora::testing::ScratchDatabase m_scratch;
    QString m_table;
    QList<Row> m_rows;
};

TEST_F(ServerModeSourceTest, PagesMatchTheFullQueryInEveryOrderAndReadingDirection)
{
    struct Case {
        QString field;
        Qt::SortOrder order;
    };
    // Four cases: no sort (key order), name ascending and descending (nulls and ties), and amount
    // descending (numbers with ties).
    const QList<Case> cases = {{QString(), Qt::AscendingOrder},
                               {QStringLiteral("Nombre"), Qt::AscendingOrder},
                               {QStringLiteral("Nombre"), Qt::DescendingOrder},
                               {QStringLiteral("Importe"), Qt::DescendingOrder}};
    for (const Case& c : cases) {
        // Labels any failure with its case, e.g. "Nombre desc".
        SCOPED_TRACE(qPrintable(c.field + (c.order == Qt::AscendingOrder ? QStringLiteral(" asc") : QStringLiteral(" desc"))));
        ServerModeSource s;
        openSource(s);
        // An empty field leaves the source in its default order, which expectedKeys treats as key
        // order.
        if (!c.field.isEmpty())
            ASSERT_TRUE(s.setSortOrder({{c.field, c.order}}).ok());
        const QStringList expected = expectedKeys(c.field, c.order);
        // No filter is set, so all 2500 rows are expected.
        ASSERT_EQ(s.rowCount(), expected.size());

        // The last row first: read from the end, without counting past the others.
        EXPECT_EQ(keyAt(s, s.rowCount() - 1), expected.last());
        // Reading the last row first must not pass over the 2400 rows that come before its page.
        EXPECT_EQ(s.stats().rowsSkipped, 0);

        // Reading every row in order walks the pages one after another, each new page following
        // the last one read.
        QStringList forward;
        for (int r = 0; r < s.rowCount(); ++r)
            forward.append(keyAt(s, r));
        EXPECT_EQ(forward, expected);
        EXPECT_EQ(s.stats().rowsSkipped, 0) << "reading on from a known page needs no OFFSET";

        // Backwards once the cache has forgotten the first pages.
        for (int r = s.rowCount() - 1; r >= 0; --r)
            ASSERT_EQ(keyAt(s, r), expected[r]) << r;

        // Jumps, on a fresh source (no known pages but the ends).
        ServerModeSource fresh;
        openSource(fresh);
        if (!c.field.isEmpty())
            ASSERT_TRUE(fresh.setSortOrder({{c.field, c.order}}).ok());
        // Rows spread over the list and read out of order: middle, near the start, the last row,
        // then back and forth, ending at row 0.
        for (int r : {1250, 17, 2499, 601, 1999, 0})
            EXPECT_EQ(keyAt(fresh, r), expected[r]) << r;
    }
}

TEST_F(ServerModeSourceTest, ValuesComeTypedAndUnknownRowsAreEmpty)
{
    ServerModeSource s;
    openSource(s);
    // Field names match without regard to case, so "nombre" finds Nombre. An unknown field, or a
    // row number equal to rowCount, gives an invalid value rather than an error.
    EXPECT_EQ(s.fieldClass(QStringLiteral("nombre")), FieldClass::Text);
    EXPECT_EQ(s.fieldClass(QStringLiteral("Importe")), FieldClass::Float);
    EXPECT_FALSE(s.value(0, QStringLiteral("NoSuchField")).isValid());
    EXPECT_FALSE(s.value(s.rowCount(), QStringLiteral("Nombre")).isValid());
    // Row 5 is looked up in m_rows by key, not by position, because m_rows is kept in insertion
    // order.
    const QString key = keyAt(s, 5);
    const auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row& r) { return r.key == key; });
    ASSERT_NE(it, m_rows.end());
    EXPECT_DOUBLE_EQ(s.value(5, QStringLiteral("Importe")).toDouble(), it->amount);
}

TEST_F(ServerModeSourceTest, ColumnFiltersIgnoreCaseAndTakeWildcardsLiterally)
{
    // A name containing %, _ and an apostrophe, so the filter must treat LIKE wildcards and quotes
    // as plain characters.
    Row odd;
    odd.key = QStringLiteral("X0001");
    odd.name = QStringLiteral("50%_desc O'Hara");
    insert(odd);
    // "50xxdesc" would match "50%_" if % and _ acted as wildcards, so a one-row result shows that
    // they did not.
    Row near;
    near.key = QStringLiteral("X0002");
    near.name = QStringLiteral("50xxdesc");
    insert(near);

    ServerModeSource s;
    openSource(s);
    // Sorting descending while filtering checks filter and order together.
    ASSERT_TRUE(s.setSortOrder({{QStringLiteral("Nombre"), Qt::DescendingOrder}}).ok());

    // The filter is in mixed case. "nombre 1" matches Nombre 10 through Nombre 19 but not Nombre
    // 01.
    ASSERT_TRUE(s.setColumnFilter(QStringLiteral("Nombre"), QStringLiteral("nOMBRE 1")).ok());
    const QStringList expected = expectedKeys(QStringLiteral("Nombre"), Qt::DescendingOrder, QStringLiteral("nombre 1"));
    ASSERT_EQ(s.rowCount(), expected.size());
    for (int r = 0; r < s.rowCount(); ++r)
        ASSERT_EQ(keyAt(s, r), expected[r]);

    // Each text must find only the odd row: one through its literal % and _, the other through its
    // apostrophe in lower case.
    for (const QString& text : {QStringLiteral("50%_"), QStringLiteral("o'hara")}) {
        ASSERT_TRUE(s.setColumnFilter(QStringLiteral("Nombre"), text).ok());
        ASSERT_EQ(s.rowCount(), 1) << qPrintable(text);
        EXPECT_EQ(keyAt(s, 0), odd.key);
    }

    // A number column filters by its text; two filters both apply.
    ASSERT_TRUE(s.setColumnFilter(QStringLiteral("Nombre"), QStringLiteral("nombre 0")).ok());
    // The "nombre 0" filter replaced "o'hara" on the same column, and this Importe filter applies
    // alongside it. 16.5 is 11 × 1.5, the amount of the rows with i mod 13 = 11.
    ASSERT_TRUE(s.setColumnFilter(QStringLiteral("Importe"), QStringLiteral("16.5")).ok());
    // Only Nombre 00 to Nombre 09 contain "nombre 0", so startsWith matches the substring filter
    // here.
    int both = 0;
    for (const Row& r : m_rows)
        both += r.name && r.name->startsWith(QLatin1String("Nombre 0")) && r.amount == 16.5;
    EXPECT_EQ(s.rowCount(), both);
    // Guards against both filters matching nothing, where 0 == 0 would prove nothing.
    EXPECT_GT(both, 0);

    ASSERT_TRUE(s.clearColumnFilters().ok());
    // Clearing the filters brings back every row, the two added in this test included: 2502 in
    // all.
    EXPECT_EQ(s.rowCount(), m_rows.size());
}

TEST_F(ServerModeSourceTest, RowOfKeyFollowsInsertsAndDeletes)
{
    ServerModeSource s;
    openSource(s);
    ASSERT_TRUE(s.setSortOrder({{QStringLiteral("Nombre"), Qt::AscendingOrder}}).ok());
    // Read a few pages so that stale anchors exist.
    for (int r = 0; r < 400; ++r)
        (void)s.keyOfRow(r);

    // "Aaa" sorts after the 26 null names and before every "Nombre …", so the row lands at index
    // 26 and shifts every cached row after it by one. Its key Z9999 would put it last in key
    // order, so only the name places it.
    Row early;
    early.key = QStringLiteral("Z9999");
    early.name = QStringLiteral("Aaa");
    insert(early);
    // m_rows[10] is the row for i=10: key 00070, name "Nombre 10".
    const QString gone = m_rows[10].key;
    ASSERT_TRUE(m_scratch.db()
                    .execute(QStringLiteral("DELETE FROM [%1] WHERE [ID_%1] = :K").arg(m_table),
                             {{QStringLiteral("K"), gone}})
                    .ok());
    // Keeps the mirror equal to the table before the expected keys are computed.
    m_rows.removeAt(10);
    // The source sees the insert and the delete only after refresh.
    ASSERT_TRUE(s.refresh().ok());

    const QStringList expected = expectedKeys(QStringLiteral("Nombre"), Qt::AscendingOrder);
    ASSERT_EQ(s.rowCount(), expected.size());
    // For the new row, both ends and a middle row, rowOfKey must give the row number the full
    // ordering gives, and reading that row must return the key.
    for (const QString& key : {early.key, expected[0], expected[1500], expected.last()}) {
        Result<int> row = s.rowOfKey({key});
        ASSERT_TRUE(row.ok());
        EXPECT_EQ(*row, expected.indexOf(key)) << qPrintable(key);
        EXPECT_EQ(keyAt(s, *row), key);
    }
    // A deleted key is not an error: the call succeeds and returns -1.
    Result<int> none = s.rowOfKey({gone});
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, -1);
    // A key that the filter hides is not in the list either.
    ASSERT_TRUE(s.setColumnFilter(QStringLiteral("Nombre"), QStringLiteral("Nombre 3")).ok());
    // "Aaa" does not contain "Nombre 3", so the filter hides the row.
    EXPECT_EQ(*s.rowOfKey({early.key}), -1);
}

TEST_F(ServerModeSourceTest, SortingCreatesItsIndexOnceAndTwoColumnKeysPage)
{
    ServerModeSource s;
    openSource(s);
    // Changing only the direction on the same column must not create a second index, so
    // indexesCreated stays at 1.
    ASSERT_TRUE(s.setSortOrder({{QStringLiteral("Nombre"), Qt::AscendingOrder}}).ok());
    ASSERT_TRUE(s.setSortOrder({{QStringLiteral("Nombre"), Qt::DescendingOrder}}).ok());
    EXPECT_EQ(s.stats().indexesCreated, 1);
    // Lets the first source's sort index be in place before another source sorts on the same
    // column.
    s.waitForSortIndexes();
    // A second source (another window) finds the index there already: IF NOT EXISTS.
    ServerModeSource other;
    openSource(other);
    ASSERT_TRUE(other.setSortOrder({{QStringLiteral("Nombre"), Qt::AscendingOrder}}).ok());

    // Provinces: the same code in two countries.
    const QString t = m_scratch.table(QStringLiteral("GRIDPROV"));
    // A two-column primary key, so the same province code can exist once for each country.
    ASSERT_TRUE(m_scratch.db()
                    .execute(QStringLiteral("CREATE TABLE [%1] (ID_PROVINCIAS VARCHAR(5), ID_PAISES VARCHAR(2), "
                                            "Nombre VARCHAR(40), PRIMARY KEY (ID_PROVINCIAS, ID_PAISES))")
                                 .arg(t))
                    .ok());
    QStringList expected;
    {
        Transaction tx = m_scratch.db().transaction();
        // 30 codes × 3 countries = 90 rows, all named "Prov". The sort column ties on every row,
        // so the order comes only from the two key columns.
        for (int i = 0; i < 30; ++i)
            for (const QString& country : {QStringLiteral("ES"), QStringLiteral("FR"), QStringLiteral("PT")}) {
                const QString code = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
                ASSERT_TRUE(m_scratch.db()
                                .execute(QStringLiteral("INSERT INTO [%1] VALUES (:P, :C, :N)").arg(t),
                                         {{QStringLiteral("P"), code},
                                          {QStringLiteral("C"), country},
                                          {QStringLiteral("N"), QStringLiteral("Prov")}})
                                .ok());
                // Entries are code then country, e.g. 07FR. Because codes are two digits and
                // countries two letters, sorting these strings gives province-then-country key
                // order.
                expected.append(code + country);
            }
        ASSERT_TRUE(tx.commit().ok());
    }
    std::sort(expected.begin(), expected.end());
    ServerModeSource p;
    p.setDatabase(&m_scratch.db());
    p.setSQL(QStringLiteral("SELECT * FROM [%1]").arg(t));
    p.setKeyFieldNames(QStringLiteral("ID_PROVINCIAS;ID_PAISES"));
    // Seven-row pages give 13 pages, the last holding 6 rows (12 × 7 = 84). Row 13 ends the second
    // page, rows 45 and 46 sit inside the seventh, and row 89 is the last of the thirteenth.
    p.setPageSize(7);
    ASSERT_TRUE(p.open().ok());
    ASSERT_TRUE(p.setSortOrder({{QStringLiteral("Nombre"), Qt::AscendingOrder}}).ok());
    ASSERT_EQ(p.rowCount(), 90);
    for (int r : {89, 0, 45, 46, 13}) {
        const QVariantList k = p.keyOfRow(r);
        EXPECT_EQ(k.value(0).toString() + k.value(1).toString(), expected[r]) << r;
    }
    // 07FR sits at 7 × 3 + 1 = 22.
    EXPECT_EQ(*p.rowOfKey({QStringLiteral("07"), QStringLiteral("FR")}), expected.indexOf(QStringLiteral("07FR")));
}

TEST_F(ServerModeSourceTest, FailuresAreReturnedAndSignalled)
{
    ServerModeSource s;
    s.setDatabase(&m_scratch.db());
    // The spy counts every errorOccurred emitted during the test.
    QSignalSpy spy(&s, &ServerModeSource::errorOccurred);

    s.setSQL(QStringLiteral("SELECT * FROM [%1]").arg(m_table));
    // A key column that the query lacks makes open fail; the source stays closed and has no rows.
    s.setKeyFieldNames(QStringLiteral("NoSuchKey"));
    EXPECT_FALSE(s.open().ok());
    EXPECT_FALSE(s.isOpen());
    EXPECT_EQ(s.rowCount(), 0);

    s.setKeyFieldNames(QStringLiteral("ID_") + m_table);
    // With a valid key, SQL that names an unknown column also fails at open.
    s.setSQL(QStringLiteral("SELECT * FROM [%1] WHERE NoSuchColumn = 1").arg(m_table));
    EXPECT_FALSE(s.open().ok());
    // One signal for each failed open.
    EXPECT_EQ(spy.count(), 2);

    // The same object opens normally after the failures.
    openSource(s);
    // A bad sort column is refused, but the open source stays usable.
    EXPECT_FALSE(s.setSortOrder({{QStringLiteral("NoSuchColumn"), Qt::AscendingOrder}}).ok());
    EXPECT_TRUE(s.isOpen());
}

} // namespace
