// The trigram search index on both backends: a "contains" search through it finds
// exactly the rows the LIKE scan finds, stays current as rows change, and gets out of
// the way of schema changes.

#include "data/schema/builtin_steps.h"
#include "data/search_index.h"
#include "data/services/sqlite_maintenance.h"
#include "tests/support/result_assert.h"
#include "tests/support/temp_company.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace velmora;

namespace {

// Values chosen where the index and LIKE could part ways: letter case beyond ASCII,
// accents (which LIKE does not ignore), quotes, the wildcards as text, short texts,
// Null and empty, and letters outside Latin.
const char* const kValues[] = {
    "Peña Hermanos S.L.", "PEÑA", "pena", "Ñandú Viajes", "ñandu", "Ávila Construcciones", "avila", "ÁVILA",
    "O'Brien & Co", "o'brien", "100% natural", "100 natural", "abc_def", "abcXdef", "Straße", "STRASSE",
    "Ab", "a", "", nullptr, "Ǆemal", "ǆemal", "Σοφία", "ΣΟΦΊΑ", "Crème brûlée", "CRÈME", "x\"y\"z", "back\\slash",
};

// What the user types; each is searched as "Column LIKE '%text%'" over every text column.
const char* const kTexts[] = {
    "peña", "PEÑ", "ñan", "ÑANDÚ", "pen", "ávi", "ÁVILA", "avi", "o'b", "O'BRIEN", "100%", "0% n", "c_d", "abc_def",
    "_de", "%", "_", "a", "ab", "ña", "straß", "STRASSE", "ǆem", "σοφ", "ΣΟΦ", "crè", "RÈM", "\"y\"", "k\\s", "zzz", "",
};

class SearchIndex : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        db = m_backend.open(GetParam());
        if (!db && std::string(GetParam()) == "postgres")
            GTEST_SKIP() << "VELMORA_TEST_PG is not set";
        ASSERT_TRUE(db);
        // Two tables with the same rows: one searched through its index, one scanned.
        for (const char* t : {"CON_INDICE", "SIN_INDICE"}) {
            ASSERT_OK(db->execute(QStringLiteral("CREATE TABLE %1 (ID VARCHAR(6) NOT NULL, Nombre VARCHAR(50), "
                                                 "Notas MEMO, Descuento FLOAT, PRIMARY KEY (ID))")
                                      .arg(QLatin1String(t))));
            int i = 0;
            for (const char* v : kValues)
                ASSERT_OK(insert(QLatin1String(t), QString::number(++i), v));
        }
        ASSERT_OK(db->execute(QStringLiteral("CREATE SEARCH INDEX ON [CON_INDICE]")));
    }

    Status insert(const QString& table, const QString& id, const char* value)
    {
        const QVariant v = value ? QVariant(QString::fromUtf8(value)) : QVariant(QMetaType(QMetaType::QString));
        auto r = db->execute(QStringLiteral("INSERT INTO %1 (ID, Nombre, Notas, Descuento) VALUES (:i, :n, :m, 5)").arg(table),
                             {{QStringLiteral("i"), id}, {QStringLiteral("n"), v}, {QStringLiteral("m"), v}});
        return r ? Status::success() : Status(r.error());
    }

    QString searchSql(const QString& table, const QString& text) const
    {
        QString quoted = text;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("SELECT ID FROM %1 WHERE Nombre LIKE '%%2%' OR Notas LIKE '%%2%' ORDER BY ID")
            .arg(table, quoted);
    }

    QStringList ids(const QString& sql)
    {
        QStringList out;
        auto rows = db->select(sql);
        EXPECT_TRUE(rows.ok()) << qPrintable(rows ? QString() : rows.error().message());
        if (rows)
            while (rows->next())
                out << rows->value(0).toString();
        return out;
    }

    void expectSameAsScan(const char* when)
    {
        for (const char* t : kTexts) {
            const QString text = QString::fromUtf8(t);
            EXPECT_EQ(ids(searchSql(QStringLiteral("CON_INDICE"), text)), ids(searchSql(QStringLiteral("SIN_INDICE"), text)))
                << when << ": " << t;
        }
    }

    Database* db = nullptr;
    test::EitherBackend m_backend;
};

} // namespace

TEST_P(SearchIndex, FindsExactlyWhatTheScanFinds)
{
    // The index is really what answers three letters or more, and never fewer.
    EXPECT_TRUE(searchIndexIsCurrent(*db, QStringLiteral("CON_INDICE")));
    if (db->backend() == sql::Backend::SQLite) {
        EXPECT_TRUE(db->translate(searchSql(QStringLiteral("CON_INDICE"), QStringLiteral("peñ"))).sql.contains(QLatin1String("MATCH")));
        EXPECT_FALSE(db->translate(searchSql(QStringLiteral("CON_INDICE"), QStringLiteral("pe"))).sql.contains(QLatin1String("MATCH")));
        EXPECT_FALSE(db->translate(QStringLiteral("SELECT ID FROM CON_INDICE WHERE NOT (Nombre LIKE '%peña%')"))
                         .sql.contains(QLatin1String("MATCH")));
    }
    expectSameAsScan("made from existing rows");
    // A NOT keeps the scan's meaning, Null rows included.
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM CON_INDICE WHERE NOT (Nombre LIKE '%peña%') ORDER BY ID")),
              ids(QStringLiteral("SELECT ID FROM SIN_INDICE WHERE NOT (Nombre LIKE '%peña%') ORDER BY ID")));
}

TEST_P(SearchIndex, StaysCurrentAsRowsChange)
{
    for (const char* t : {"CON_INDICE", "SIN_INDICE"}) {
        const QString table = QLatin1String(t);
        ASSERT_OK(insert(table, QStringLiteral("900"), "Nueva Peñalba"));
        ASSERT_OK(db->execute(QStringLiteral("UPDATE %1 SET Nombre = 'Ávila Norte' WHERE ID = '1'").arg(table)));
        ASSERT_OK(db->execute(QStringLiteral("UPDATE %1 SET Descuento = 7 WHERE ID = '2'").arg(table)));
        ASSERT_OK(db->execute(QStringLiteral("DELETE FROM %1 WHERE ID = '4'").arg(table)));
        ASSERT_OK(db->execute(QStringLiteral("UPDATE %1 SET Notas = NULL WHERE ID = '6'").arg(table)));
    }
    expectSameAsScan("after insert, update and delete");
}

TEST_P(SearchIndex, ColumnsAndTablesCanStillBeDropped)
{
    // The index's triggers name the columns; dropping one must still work, and the
    // index is then short of nothing it claims to cover.
    ASSERT_OK(db->execute(QStringLiteral("ALTER TABLE [CON_INDICE] DROP COLUMN [Notas]")));
    ASSERT_OK(db->execute(QStringLiteral("ALTER TABLE [SIN_INDICE] DROP COLUMN [Notas]")));
    ASSERT_OK(db->execute(QStringLiteral("ALTER TABLE [CON_INDICE] ADD COLUMN [Extra] VARCHAR(20)")));
    EXPECT_FALSE(searchIndexIsCurrent(*db, QStringLiteral("CON_INDICE")));
    ASSERT_OK(createSearchIndex(*db, QStringLiteral("CON_INDICE")));
    EXPECT_TRUE(searchIndexIsCurrent(*db, QStringLiteral("CON_INDICE")));
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM CON_INDICE WHERE Nombre LIKE '%peña%' ORDER BY ID")),
              ids(QStringLiteral("SELECT ID FROM SIN_INDICE WHERE Nombre LIKE '%peña%' ORDER BY ID")));

    // A dropped table takes its index along, and its name can be used again.
    ASSERT_OK(db->execute(QStringLiteral("DROP TABLE [CON_INDICE]")));
    EXPECT_FALSE(db->schema().tables().join(QLatin1Char(',')).contains(QLatin1String("vel_fts")));
    ASSERT_OK(db->execute(QStringLiteral("CREATE TABLE CON_INDICE (ID VARCHAR(6) NOT NULL, Nombre VARCHAR(50), "
                                          "Notas MEMO, Descuento FLOAT, PRIMARY KEY (ID))")));
    ASSERT_OK(insert(QStringLiteral("CON_INDICE"), QStringLiteral("1"), "Peña"));
    ASSERT_OK(db->execute(QStringLiteral("CREATE SEARCH INDEX ON [CON_INDICE]")));
    EXPECT_EQ(ids(QStringLiteral("SELECT ID FROM CON_INDICE WHERE Nombre LIKE '%peña%'")), QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchIndex, ::testing::Values("sqlite", "postgres"));

TEST(SearchIndexSegments, OnlyRunsOfThreeLettersTheIndexFoldsAsLikeCanNarrow)
{
    const struct {
        const char* pattern;
        QStringList segments;
    } cases[] = {
        {"%peña%", {QStringLiteral("peña")}},
        {"%ab%", {}},
        {"%100%%", {QStringLiteral("100")}},
        {"%abc_def%", {QStringLiteral("abc"), QStringLiteral("def")}},
        {"%a_bcd%", {QStringLiteral("bcd")}},
        {"%σοφία%", {}}, // Greek may fold otherwise in the index: the scan decides
        {"%abcσdef%", {QStringLiteral("abc"), QStringLiteral("def")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trigramSegments(QString::fromUtf8(c.pattern)), c.segments) << c.pattern;
}

// The index may be trusted with a letter only if every letter LIKE takes for the same
// one (its case partners) is also the same letter to the index. This holds the
// tokenizer of the SQLite in use to that, for every letter trigramSegments() lets through.
TEST(SearchIndexSegments, TheIndexFoldsLetterCaseAsLikeDoesWhereItIsTrusted)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    auto close = qScopeGuard([h] { sqlite3_close(h); });
    ASSERT_EQ(sqlite3_exec(h,
                           "CREATE VIRTUAL TABLE t USING fts5(a, tokenize='trigram');"
                           "CREATE VIRTUAL TABLE v USING fts5vocab(t, 'instance');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Every character whose LIKE-folded form is one the index is trusted with.
    QMap<QString, QList<char32_t>> byLikeFold;
    sqlite3_stmt* ins = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "INSERT INTO t(rowid, a) VALUES (?, ?)", -1, &ins, nullptr), SQLITE_OK);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (char32_t c = 1; c < 0x30000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const QString one = QString::fromUcs4(&c, 1);
        const QString folded = one.toCaseFolded();
        if (trigramSegments(folded + folded + folded).isEmpty() && trigramSegments(one + one + one).isEmpty())
            continue;
        byLikeFold[folded].append(c);
        const QByteArray three = (one + one + one).toUtf8();
        sqlite3_bind_int64(ins, 1, c);
        sqlite3_bind_text(ins, 2, three.constData(), int(three.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    QHash<char32_t, QString> indexFold;
    sqlite3_stmt* q = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT doc, term FROM v", -1, &q, nullptr), SQLITE_OK);
    while (sqlite3_step(q) == SQLITE_ROW)
        indexFold.insert(char32_t(sqlite3_column_int64(q, 0)),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 1))));
    sqlite3_finalize(q);
    ASSERT_GT(byLikeFold.size(), 200);
    for (auto it = byLikeFold.cbegin(); it != byLikeFold.cend(); ++it) {
        QSet<QString> terms;
        for (char32_t c : it.value())
            terms.insert(indexFold.value(c));
        EXPECT_EQ(terms.size(), 1) << "letters LIKE takes as " << qPrintable(it.key()) << " differ in the index";
    }
}

// Compaction may give rows new rowids (the tables have text keys); the index the copy
// carries must still point at the right rows.
TEST(SearchIndexCompaction, ACompactedDatabaseFindsWhatTheScanFinds)
{
    test::SqliteFixture f;
    ASSERT_TRUE(f.db);
    ASSERT_OK(f.db->execute(QStringLiteral("CREATE TABLE T (ID VARCHAR(6) NOT NULL, Nombre VARCHAR(50), PRIMARY KEY (ID))")));
    ASSERT_OK(f.db->execute(QStringLiteral("CREATE SEARCH INDEX ON [T]")));
    for (int i = 0; i < 300; ++i)
        ASSERT_OK(f.db->execute(QStringLiteral("INSERT INTO T (ID, Nombre) VALUES ('%1', '%2')")
                                    .arg(i, 6, 10, QLatin1Char('0'))
                                    .arg(i % 3 ? QStringLiteral("Ferretería %1").arg(i) : QStringLiteral("Peñalba %1").arg(i))));
    // Gaps in the rowids, which VACUUM closes.
    ASSERT_OK(f.db->execute(QStringLiteral("DELETE FROM T WHERE ID < '000150'")));
    const QString file = f.dir.filePath(QStringLiteral("DB.mdb"));
    f.db.reset();
    ASSERT_OK(compactSqliteDatabase(file, f.dir.filePath(QStringLiteral("temp.mdb"))));

    auto reopened = Database::open(ConnectionSettings::sqliteFile(file));
    ASSERT_TRUE(reopened.ok());
    Database& db = **reopened;
    auto names = [&](const QString& sql) {
        QStringList out;
        auto rows = db.select(sql);
        EXPECT_TRUE(rows.ok());
        if (rows)
            while (rows->next())
                out << rows->value(0).toString();
        return out;
    };
    const QString indexed = QStringLiteral("SELECT Nombre FROM T WHERE Nombre LIKE '%peñalba%' ORDER BY ID");
    ASSERT_TRUE(db.translate(indexed).sql.contains(QLatin1String("MATCH")));
    const QStringList found = names(indexed);
    EXPECT_EQ(found.size(), 50);
    EXPECT_EQ(found, names(QStringLiteral("SELECT Nombre FROM T WHERE Nombre || '' LIKE '%peñalba%' ORDER BY ID")));
}
