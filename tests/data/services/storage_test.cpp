// The connection on both backends: transactions, stored values, the schema upgrade and
// database copies.

#include "data/schema/builtin_steps.h"
#include "data/services/backup.h"
#include "data/services/schema_upgrade.h"
#include "tests/support/result_assert.h"
#include "tests/support/temp_company.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <unistd.h>

using namespace velmora;

namespace {

// Parameterized fixture: each TEST_P below runs once for each backend name listed at the end of
// the file. SetUp opens a fresh database for that name through m_backend.
class Storage : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        db = m_backend.open(GetParam());
        // Only the postgres parameter may be skipped when no database comes back. A failed SQLite
        // open still fails at the assert below.
        if (!db && std::string(GetParam()) == "postgres")
            GTEST_SKIP() << "VELMORA_TEST_PG is not set";
        ASSERT_TRUE(db);
    }
    // Returns -1 when the query fails, so a broken query is never mistaken for an empty table (0).
    // The table name is joined into the SQL unquoted, so pass fixed names only.
    int count(const QString& table)
    {
        auto v = db->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return v ? v->toInt() : -1;
    }

    Database* db = nullptr;
    test::EitherBackend m_backend;
};

// The process's time zone for one test: users are in Spain, the servers may be in UTC.
struct LocalZone {
    // Keeps the current TZ so the destructor can restore it. tzset() makes the C library read TZ
    // again, so local-time conversions in this process follow the new zone at once.
    explicit LocalZone(const char* zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        // An empty saved value is restored as "unset", so a TZ that was set to the empty string
        // comes back unset.
        if (m_old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_old);
        tzset();
    }
    QByteArray m_old;
};

} // namespace

// Each pattern must match regardless of letter case, including accented letters. Trace: "AB_"
// matches only "abd" because "_" is one character and "Abc 100%" is longer. "%A%" matches all five
// rows, because each name has an a/A somewhere ("ávila" ends in a). "x%" matches nothing and gives
// the empty string.
TEST_P(Storage, LikeIgnoresTheCaseOfEveryLetterInStatements)
{
    ASSERT_OK(db->execute(QStringLiteral("CREATE TABLE NOMBRES (ID VARCHAR(5), Nombre VARCHAR(50), PRIMARY KEY (ID))")));
    const char* names[] = {"COMERCIAL PEÑA S.L.", "ávila", "Abc 100%", "abd", "Zaragoza"};
    // The bound 5 is the length of names[]. Each row's ID is its index as text.
    for (int i = 0; i < 5; ++i)
        ASSERT_OK(db->execute(QStringLiteral("INSERT INTO NOMBRES (ID, Nombre) VALUES (:id, :n)"),
                              {{QStringLiteral("id"), QString::number(i)}, {QStringLiteral("n"), QString::fromUtf8(names[i])}}));
    // Plain-ASCII values and values with accents, under patterns of either kind, over
    // many rows of one statement (the folded pattern is kept between rows).
    const struct {
        const char* pattern;
        const char* ids;
    } cases[] = {
        {"%peña%", "0"}, {"ÁVILA", "1"}, {"AB_", "3"}, {"abc 1%", "2"}, {"%A%", "0,1,2,3,4"}, {"zaragoza", "4"},
        {"%ñ%", "0"}, {"x%", ""},
    };
    for (const auto& c : cases) {
        auto rows = db->select(QStringLiteral("SELECT ID FROM NOMBRES WHERE Nombre LIKE :p ORDER BY ID"),
                               {{QStringLiteral("p"), QString::fromUtf8(c.pattern)}});
        ASSERT_OK(rows);
        QStringList ids;
        while (rows->next())
            ids << rows->value(0).toString();
        // An empty result joins to "", which is how the "x%" case is written.
        EXPECT_EQ(ids.join(QLatin1Char(',')), QString::fromUtf8(c.ids)) << c.pattern;
    }
}

// Leaving a Transaction's scope without commit() must discard its writes. Trace of the nested
// case: outer inserts '1', inner inserts '2', then inner fails on a duplicate '1' and ends
// uncommitted, so '2' goes. Outer commits, leaving one row.
TEST_P(Storage, TransactionsRollBackUnlessCommitted)
{
    ASSERT_OK(db->execute(QStringLiteral("CREATE TABLE T (ID_T VARCHAR(10), N INTEGER, PRIMARY KEY (ID_T))")));
    {
        Transaction tx = db->transaction();
        ASSERT_TRUE(tx.active());
        ASSERT_OK(db->execute(QStringLiteral("INSERT INTO T (ID_T, N) VALUES ('1', 1)")));
    } // not committed
    EXPECT_EQ(count(QStringLiteral("T")), 0);
    {
        Transaction outer = db->transaction();
        ASSERT_OK(db->execute(QStringLiteral("INSERT INTO T (ID_T, N) VALUES ('1', 1)")));
        {
            Transaction inner = db->transaction();
            ASSERT_OK(db->execute(QStringLiteral("INSERT INTO T (ID_T, N) VALUES ('2', 2)")));
            // A failing statement inside: the inner level goes, the outer keeps its row.
            EXPECT_FALSE(db->execute(QStringLiteral("INSERT INTO T (ID_T, N) VALUES ('1', 3)")));
        }
        ASSERT_TRUE(outer.commit());
    }
    EXPECT_EQ(count(QStringLiteral("T")), 1);
    // Both scopes have ended, so no transaction level may remain open.
    EXPECT_EQ(db->transactionDepth(), 0);
}

// The zone is set to Europe/Madrid so that any conversion through local time would shift the
// stored hours and fail the DateTime check.
TEST_P(Storage, ValuesComeBackAsTheyWereStored)
{
    // Wall-clock times come back as written, whatever the server's zone.
    const LocalZone madrid("Europe/Madrid");
    ASSERT_OK(db->execute(QStringLiteral(
        "CREATE TABLE V (ID_V VARCHAR(10), Activo BIT, Fecha DATETIME, Importe FLOAT, Nota MEMO, PRIMARY KEY (ID_V))")));
    const QDateTime when(QDate(2016, 3, 7), QTime(10, 30, 5));
    // The SQL says :ID while the bound key is "id", and Activo is left out. The test expects the
    // insert to succeed and Activo to read back as false rather than NULL.
    ASSERT_TRUE(db->execute(QStringLiteral("INSERT INTO V (ID_V, Fecha, Importe, Nota) VALUES (:ID, :F, :I, :N)"),
                            {{QStringLiteral("id"), QStringLiteral("0001")},
                             {QStringLiteral("F"), when},
                             {QStringLiteral("I"), 1234.56},
                             {QStringLiteral("N"), QStringLiteral("0001 it's")}}));
    auto q = db->select(QStringLiteral("SELECT * FROM V"));
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->next());
    using sql::ColumnKind;
    // SELECT * returns the columns in CREATE TABLE order: 0 ID_V, 1 Activo, 2 Fecha, 3 Importe, 4
    // Nota. fromStorage turns each raw driver value into the given Access kind.
    EXPECT_EQ(Database::fromStorage(q->value(0), ColumnKind::Text).toString(), QStringLiteral("0001"));
    EXPECT_EQ(Database::fromStorage(q->value(1), ColumnKind::Boolean), QVariant(false)); // Yes/No never NULL
    EXPECT_EQ(Database::fromStorage(q->value(2), ColumnKind::DateTime).toDateTime(), when);
    EXPECT_DOUBLE_EQ(Database::fromStorage(q->value(3), ColumnKind::Float).toDouble(), 1234.56);
    // The apostrophe in the text travels as a bound value, so it needs no quoting.
    EXPECT_EQ(Database::fromStorage(q->value(4), ColumnKind::Memo).toString(), QStringLiteral("0001 it's"));

    // A date literal and a bound date compare as the same instant.
    auto n = db->scalar(QStringLiteral("SELECT COUNT(*) FROM V WHERE Fecha >= #2016-03-07# AND Fecha < :D"),
                        {{QStringLiteral("D"), QDate(2016, 3, 8)}});
    ASSERT_TRUE(n);
    EXPECT_EQ(n->toInt(), 1);
    // A placeholder with no bound value must make the select fail rather than run.
    EXPECT_FALSE(db->select(QStringLiteral("SELECT * FROM V WHERE ID_V = :missing")));

    // A bare date keeps its day.
    ASSERT_TRUE(db->execute(QStringLiteral("UPDATE V SET Fecha = :D"), {{QStringLiteral("D"), QDate(2016, 3, 8)}}));
    q = db->select(QStringLiteral("SELECT Fecha FROM V"));
    ASSERT_TRUE(q);
    ASSERT_TRUE(q->next());
    // A QDate bound alone must store midnight of that day. startOfDay() is taken in the Madrid
    // zone set above.
    EXPECT_EQ(Database::fromStorage(q->value(0), ColumnKind::DateTime).toDateTime(), QDate(2016, 3, 8).startOfDay());
}

// Each UpgradeRow pairs a version number with statements separated by ";\n". Rows 1 and 2 apply.
// Row 3 fails at its INSERT, so its CREATE must be rolled back too, and row 4 never runs. The
// schema version therefore stays at 2.
TEST_P(Storage, UpgradeRowsAreAllOrNothing)
{
    const QList<UpgradeRow> rows = {
        {1, QStringLiteral("CREATE TABLE configuracion (Nombre VARCHAR(50), DBVersion INTEGER);\n"
                           "INSERT INTO configuracion (Nombre, DBVersion) VALUES ('Empresa', 0);")},
        {2, QStringLiteral("CREATE TABLE A (ID_A VARCHAR(10), Hora VARCHAR(8), PRIMARY KEY (ID_A));\n"
                           "INSERT INTO A (ID_A, Hora) VALUES ('1', '10:30');")},
        // Fails at its second statement: the first must not survive.
        {3, QStringLiteral("CREATE TABLE B (ID_B VARCHAR(10));\nINSERT INTO NoSuchTable VALUES (1);")},
        {4, QStringLiteral("CREATE TABLE C (ID_C VARCHAR(10));")},
    };
    auto r = applyUpgradeRows(*db, rows);
    ASSERT_FALSE(r);
    EXPECT_EQ(currentSchemaVersion(*db), 2);
    // An empty tableName() is how the schema reports that no such table exists.
    EXPECT_TRUE(db->schema().tableName(QStringLiteral("B")).isEmpty());
    EXPECT_TRUE(db->schema().tableName(QStringLiteral("C")).isEmpty());
    auto hora = db->scalar(QStringLiteral("SELECT Hora FROM A"));
    ASSERT_TRUE(hora);
    EXPECT_EQ(hora->toString(), QStringLiteral("10:30")); // the colon is not a parameter

    // Mended, the upgrade goes on from where it stopped.
    QList<UpgradeRow> mended = rows;
    // Only row 3 changes. Rows 1 and 2 are at or below the current version and are not run again.
    // The upgrade therefore goes from 2 to 4 with two rows applied (3 and 4).
    mended[2].sql = QStringLiteral("CREATE TABLE B (ID_B VARCHAR(10));");
    auto again = applyUpgradeRows(*db, mended);
    ASSERT_TRUE(again) << again.error().message().toStdString();
    EXPECT_EQ(again->fromVersion, 2);
    EXPECT_EQ(again->toVersion, 4);
    EXPECT_EQ(again->rowsApplied, 2);
}

// copyDatabase must write a full copy or nothing, and it must never damage an earlier copy.
TEST_P(Storage, CopiesAreCompleteOrAbsent)
{
    ASSERT_OK(db->execute(QStringLiteral("CREATE TABLE CLIENTES (ID_CLIENTES VARCHAR(10), Nombre VARCHAR(50), "
                                           "Activo BIT, Alta DATETIME, PRIMARY KEY (ID_CLIENTES))")));
    ASSERT_OK(db->execute(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Activo, Alta) "
                                           "VALUES ('001', 'Peña', true, #2016-03-07#)")));
    QTemporaryDir out;
    // The Copias folder does not exist yet. The successful copy and open below show that
    // copyDatabase creates it.
    const QString copy = out.filePath(QStringLiteral("Copias/07-03-2016.mdb"));
    {
        // Work in progress is not part of the copy.
        Transaction pending = db->transaction();
        ASSERT_OK(db->execute(QStringLiteral("INSERT INTO CLIENTES (ID_CLIENTES, Nombre) VALUES ('002', 'X')")));
        // The copy is taken while '002' is uncommitted. That row is rolled back when 'pending'
        // ends, and the copy must hold only '001'.
        ASSERT_TRUE(copyDatabase(*db, copy));
    }
    // The copy is opened as an SQLite file on both backends, so copies are SQLite files whatever
    // the source is.
    auto opened = Database::open(ConnectionSettings::sqliteFile(copy));
    ASSERT_TRUE(opened);
    auto rows = (*opened)->select(QStringLiteral("SELECT ID_CLIENTES, Nombre, Activo, Alta FROM CLIENTES"));
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(1).toString(), QStringLiteral("Peña"));
    EXPECT_EQ(Database::fromStorage(rows->value(2), sql::ColumnKind::Boolean), QVariant(true));
    EXPECT_EQ(Database::fromStorage(rows->value(3), sql::ColumnKind::DateTime).toDate(), QDate(2016, 3, 7));
    EXPECT_FALSE(rows->next());
    // Destroys the copy's Database before its bytes are read and its folder is made read-only.
    opened->reset();

    // A copy that cannot be made leaves the earlier one as it was and nothing else.
    const QByteArray before = [&] { QFile f(copy); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Removing write permission from the folder stops any new or temporary file from being created
    // beside the copy.
    QFile::setPermissions(QFileInfo(copy).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(copyDatabase(*db, copy));
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
    // Write permission is restored so that QTemporaryDir can remove the folder afterwards.
    QFile::setPermissions(QFileInfo(copy).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Even as root: a destination under a plain file cannot be written.
    QFile blocker(out.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(copyDatabase(*db, out.filePath(QStringLiteral("blocker/x.mdb"))));
    // Hidden files are counted as well, so a leftover temporary file of any name would push the
    // count above the single earlier copy.
    EXPECT_EQ(QDir(QFileInfo(copy).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// makeDailyCopy returns a Result whose value says whether a copy was written. When it refuses, the
// error's detail names the table the new copy would lack.
TEST_P(Storage, TheDailyCopyNeverReplacesACopyWithTablesTheDatabaseLacks)
{
    QTemporaryDir folder;
    const QString last = folder.filePath(QStringLiteral("last.mdb"));
    const QDate day(2016, 3, 7);
    // Returns an empty array when last.mdb does not exist or cannot be opened.
    const auto bytes = [&] {
        QFile f(last);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // An empty database over no copy, then the whole company over that copy (which
    // promised no tables): both are copied.
    auto made = makeDailyCopy(*db, folder.path(), day);
    ASSERT_OK(made);
    EXPECT_TRUE(*made);
    // The built-in steps create the company tables. The DROP of CALENDARIO below relies on that
    // table being among them.
    ASSERT_OK(applyUpgradeRows(*db, builtinVersionSteps()));
    made = makeDailyCopy(*db, folder.path(), day.addDays(1));
    ASSERT_OK(made);
    EXPECT_TRUE(*made);
    const QByteArray good = bytes();

    // A table gone: the copy of the day before stays as it was.
    ASSERT_OK(db->execute(QStringLiteral("DROP TABLE CALENDARIO")));
    made = makeDailyCopy(*db, folder.path(), day.addDays(2));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().detail, QStringLiteral("CALENDARIO"));
    EXPECT_EQ(bytes(), good);
    // The refused day-2 attempt must not touch the file. Its modification time stays at the start
    // of day 1, the date the copy was made for.
    EXPECT_EQ(QFileInfo(last).lastModified(), day.addDays(1).startOfDay());
    // Only last.mdb may remain: no dated copies and no temporary files.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("last.mdb")});
}

// Two parameters, so each Storage test runs twice. The postgres run is skipped when no server is
// configured.
INSTANTIATE_TEST_SUITE_P(Backends, Storage, ::testing::Values("sqlite", "postgres"));

#include <QElapsedTimer>
#include <thread>

// Two connections share one SQLite file. The second connection's write must wait for the first's
// open transaction instead of failing.
TEST(SharedFile, TwoWritersTakeTurnsInsteadOfFailing)
{
    test::SqliteFixture first;
    ASSERT_TRUE(first.db);
    ASSERT_OK(first.db->execute(QStringLiteral("CREATE TABLE N (ID_N VARCHAR(10), PRIMARY KEY (ID_N))")));
    // The settings are copied so that the thread opens the very same file.
    const ConnectionSettings settings = first.db->settings();

    // 'held' stays open with an uncommitted insert until the commit below, keeping the file's
    // write pending.
    Transaction held = first.db->transaction();
    ASSERT_OK(first.db->execute(QStringLiteral("INSERT INTO N (ID_N) VALUES ('a')")));

    // Another program on the same file: its write waits for ours instead of failing.
    std::atomic<bool> done{false};
    QString error;
    qint64 waitedMs = 0;
    std::thread other([&] {
        auto second = Database::open(settings);
        if (!second) {
            error = second.error().message();
            return;
        }
        QElapsedTimer t;
        t.start();
        Transaction tx = (*second)->transaction();
        auto r = (*second)->execute(QStringLiteral("INSERT INTO N (ID_N) VALUES ('b')"));
        // If the insert fails, its error becomes the status. The uncommitted tx then rolls back
        // when the lambda returns.
        Status c = r ? tx.commit() : Status(r.error());
        waitedMs = t.elapsed();
        if (!c)
            error = c.error().message();
        done = true;
    });
    // After 300 ms the worker must still be blocked. Requiring waitedMs >= 250 leaves 50 ms for
    // the thread to start before its timer does.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load());
    ASSERT_OK(held.commit());
    other.join();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_GE(waitedMs, 250);
    auto n = first.db->scalar(QStringLiteral("SELECT COUNT(*) FROM N"));
    ASSERT_TRUE(n);
    // Both 'a' and 'b' must be present once the two writers have taken turns.
    EXPECT_EQ(n->toInt(), 2);
}
