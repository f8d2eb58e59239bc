// The provider on a real database: SQLite in a temporary file, or (built with
// VELMORA_TEST_POSTGRES) the PostgreSQL server of VELMORA_TEST_PG, each test in a
// schema of its own.

#include "test_sets.h"

#include "data/database.h"
#include "data/recordset/dataset_copy.h"
#include "data/recordset/provider.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::recordset;
using namespace velmora::recordset::testing;

namespace {

// Detail query for the lines; ORDER BY Posicion fixes the order in which tests read lines, and
// :ID_DOCS is named like the master field listed in masterFields.
const QString kLinesSql = QStringLiteral("SELECT * FROM DOCS_DATOS WHERE ID_DOCS = :ID_DOCS ORDER BY Posicion");

// Each test starts from an empty DOCS and DOCS_DATOS created in SetUp; on SQLite the file lives in
// m_dir, which goes away with the fixture, and on PostgreSQL the schema is dropped in TearDown.
class ProviderStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        useSpanishFormats();
        ConnectionSettings settings;
#ifdef VELMORA_TEST_POSTGRES
        const QByteArray cs = qgetenv("VELMORA_TEST_PG");
        if (cs.isEmpty())
            GTEST_SKIP() << "VELMORA_TEST_PG is not set";
        auto parsed = ConnectionSettings::parse(QString::fromUtf8(cs), QString());
        ASSERT_OK(parsed);
        settings = *parsed;
#else
        ASSERT_TRUE(m_dir.isValid());
        // The file is created empty before the SQLite settings are built from its path.
        const QString file = m_dir.filePath(QStringLiteral("DB.mdb"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        settings = ConnectionSettings::sqliteFile(file);
#endif
        auto db = Database::open(settings);
        ASSERT_OK(db);
        m_db = std::move(*db);
#ifdef VELMORA_TEST_POSTGRES
        // The static counter together with the process id keeps schema names distinct across the
        // tests of one run and across test processes running at once.
        static int n = 0;
        m_schema = QStringLiteral("rs_%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        QSqlQuery q(m_db->connection());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema))) << qPrintable(Database::errorText(q));
        // With the test schema first on the search path, the unqualified table names in every
        // statement below resolve inside it.
        ASSERT_TRUE(q.exec(QStringLiteral("SET search_path TO %1, public").arg(m_schema)));
        m_db->invalidateSchema();
#endif
        // Both tables are created through Database::execute on either backend; later tests expect
        // the COUNTER column to load as AutoInc, MEMO as Memo, the NOT NULL Descripcion as
        // required and VARCHAR widths as field sizes.
        exec(QStringLiteral("CREATE TABLE DOCS (ID_DOCS VARCHAR(12), Nombre VARCHAR(50), Fecha DATETIME, "
                            "Pagado BIT, Total FLOAT, Observaciones MEMO, PRIMARY KEY (ID_DOCS))"));
        exec(QStringLiteral("CREATE TABLE DOCS_DATOS (ID_DOCS_DATOS COUNTER, ID_DOCS VARCHAR(12), "
                            "Posicion INTEGER, Descripcion VARCHAR(40) NOT NULL, Cantidad FLOAT, "
                            "PRIMARY KEY (ID_DOCS_DATOS))"));
    }

    void TearDown() override
    {
#ifdef VELMORA_TEST_POSTGRES
        // m_db is null when SetUp skipped or failed before opening. The search path is reset
        // before the drop, and neither statement's result is checked.
        if (m_db && !m_schema.isEmpty()) {
            QSqlQuery q(m_db->connection());
            q.exec(QStringLiteral("SET search_path TO public"));
            q.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        }
#endif
        m_db.reset();
    }

    // ASSERT_TRUE in a void helper returns only from the helper: a failing statement marks the
    // test failed, but the test body keeps running.
    void exec(const QString& sql, const QVariantMap& params = {})
    {
        auto r = m_db->execute(sql, params);
        ASSERT_TRUE(r.ok()) << qPrintable(r.error().message());
    }
    // On failure the expectation records the error and an invalid QVariant is returned, so
    // callers' toInt or toString yield 0 or an empty string.
    QVariant scalar(const QString& sql, const QVariantMap& params = {})
    {
        auto r = m_db->scalar(sql, params);
        EXPECT_TRUE(r.ok()) << qPrintable(r.ok() ? QString() : r.error().message());
        return r.ok() ? *r : QVariant();
    }
    // A new provider on DOCS with one detail: its QueryDetalles field holds the matching
    // DOCS_DATOS rows as a nested record set, linked through ID_DOCS.
    std::unique_ptr<Provider> documents()
    {
        auto p = std::make_unique<Provider>(*m_db, QStringLiteral("DOCS"));
        DetailSpec lines;
        lines.fieldName = QStringLiteral("QueryDetalles");
        lines.table = QStringLiteral("DOCS_DATOS");
        lines.sql = kLinesSql;
        lines.masterFields = {QStringLiteral("ID_DOCS")};
        p->addDetail(lines);
        return p;
    }
    // One document, 24F00001, with two lines at positions 1 and 2; ID_DOCS_DATOS is left for the
    // counter to fill.
    void seed()
    {
        exec(QStringLiteral("INSERT INTO DOCS (ID_DOCS, Nombre, Fecha, Pagado, Total) "
                            "VALUES ('24F00001', 'Norte', #2024-03-15#, true, 121.5)"));
        for (int p = 1; p <= 2; ++p)
            exec(QStringLiteral("INSERT INTO DOCS_DATOS (ID_DOCS, Posicion, Descripcion, Cantidad) "
                                "VALUES ('24F00001', :P, :D, 1)"),
                 {{QStringLiteral("P"), p}, {QStringLiteral("D"), QStringLiteral("línea %1").arg(p)}});
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    QString m_schema;
};

} // namespace

TEST_F(ProviderStorage, OpensTypedValuesWithKeysAndLines)
{
    seed();
    RecordSet rs;
    auto provider = documents();
    ASSERT_OK(provider->open(rs, QStringLiteral("SELECT * FROM DOCS WHERE ID_DOCS = :K"),
                             {{QStringLiteral("K"), QStringLiteral("24F00001")}}));
    ASSERT_EQ(rs.recordCount(), 1);
    // The provider types values from the table: the date column reads as a QDateTime at midnight
    // and the BIT true as a bool.
    EXPECT_EQ(rs.findField(QStringLiteral("Fecha"))->value(), QVariant(QDateTime(QDate(2024, 3, 15), QTime(0, 0))));
    EXPECT_EQ(rs.findField(QStringLiteral("Pagado"))->value(), QVariant(true));
    EXPECT_EQ(rs.findField(QStringLiteral("Total"))->kind(), FieldKind::Float);
    EXPECT_EQ(rs.findField(QStringLiteral("Nombre"))->size(), 50);
    EXPECT_EQ(rs.findField(QStringLiteral("Observaciones"))->kind(), FieldKind::Memo);
    EXPECT_TRUE(rs.findField(QStringLiteral("ID_DOCS"))->inKey());
    RecordSet* lines = rs.findField(QStringLiteral("QueryDetalles"))->nestedDataSet();
    ASSERT_EQ(lines->recordCount(), 2);
    EXPECT_EQ(lines->findField(QStringLiteral("ID_DOCS_DATOS"))->kind(), FieldKind::AutoInc);
    EXPECT_TRUE(lines->findField(QStringLiteral("ID_DOCS_DATOS"))->inKey());
    EXPECT_TRUE(lines->findField(QStringLiteral("Descripcion"))->required());
    EXPECT_EQ(lines->findField(QStringLiteral("Descripcion"))->asString(), QStringLiteral("línea 1"));
    // Loading records creates no pending changes.
    EXPECT_EQ(rs.changeCount(), 0);

    // The empty result keeps the structure, lines included.
    RecordSet none;
    // A comparison with NULL is never true in SQL, so this returns no rows while still giving the
    // provider the columns.
    ASSERT_OK(provider->open(none, QStringLiteral("SELECT * FROM DOCS WHERE ID_DOCS = NULL")));
    EXPECT_TRUE(none.isEmpty());
    ASSERT_NE(none.findField(QStringLiteral("QueryDetalles")), nullptr);
    EXPECT_NE(none.findField(QStringLiteral("QueryDetalles"))->nestedDataSet()->findField(QStringLiteral("Posicion")),
              nullptr);
}

TEST_F(ProviderStorage, AppliesANewDocumentWithItsLinesAndNumbersTheCounters)
{
    RecordSet rs;
    auto provider = documents();
    ASSERT_OK(provider->open(rs, QStringLiteral("SELECT * FROM DOCS WHERE ID_DOCS = NULL")));
    RecordSet* lines = rs.findField(QStringLiteral("QueryDetalles"))->nestedDataSet();
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOCS"))->setAsString(QStringLiteral("24F00002")));
    // The apostrophes here and in the line descriptions check that text reaches the database
    // without breaking quoting.
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("L'Ametlla de Mar")));
    for (int p = 1; p <= 3; ++p) {
        ASSERT_OK(lines->append());
        ASSERT_OK(lines->findField(QStringLiteral("Posicion"))->setAsInteger(p));
        ASSERT_OK(lines->findField(QStringLiteral("Descripcion"))->setAsString(QStringLiteral("it's %1").arg(p)));
        ASSERT_OK(lines->post());
    }
    ASSERT_OK(provider->applyUpdates(rs));  // posts the pending master
    // A successful apply leaves no pending changes.
    EXPECT_EQ(rs.changeCount(), 0);

    EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre FROM DOCS WHERE ID_DOCS = '24F00002'")).toString(),
              QStringLiteral("L'Ametlla de Mar"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Pagado FROM DOCS WHERE ID_DOCS = '24F00002'")).toInt(), 0)
        << "a Yes/No left empty is stored as false";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS_DATOS WHERE ID_DOCS = '24F00002'")).toInt(), 3);
    // The database's counter numbers are in the lines now.
    QList<qint64> keys;
    // Reading keys back shows the counter values were written into the nested records: the first
    // is positive and the third finds the row whose Descripcion is it's 3.
    for (step(lines->first()); !lines->eof(); step(lines->next()))
        keys << lines->findField(QStringLiteral("ID_DOCS_DATOS"))->asInteger().valueOr(0);
    ASSERT_EQ(keys.size(), 3);
    EXPECT_GT(keys[0], 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Descripcion FROM DOCS_DATOS WHERE ID_DOCS_DATOS = :K"),
                     {{QStringLiteral("K"), keys[2]}})
                  .toString(),
              QStringLiteral("it's 3"));
}

TEST_F(ProviderStorage, AFailingLineRollsBackTheWholeDocument)
{
    RecordSet rs;
    auto provider = documents();
    ASSERT_OK(provider->open(rs, QStringLiteral("SELECT * FROM DOCS WHERE ID_DOCS = NULL")));
    RecordSet* lines = rs.findField(QStringLiteral("QueryDetalles"))->nestedDataSet();
    // Let the record set accept what the table refuses, so that the database fails.
    lines->findField(QStringLiteral("Descripcion"))->setRequired(false);
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOCS"))->setAsString(QStringLiteral("24F00003")));
    ASSERT_OK(lines->append());
    ASSERT_OK(lines->findField(QStringLiteral("Descripcion"))->setAsString(QStringLiteral("buena")));
    ASSERT_OK(lines->post());
    // This second line has no Descripcion, so the NOT NULL column refuses it; zero rows in both
    // tables afterwards show the master and the first line were rolled back too.
    ASSERT_OK(lines->append());
    ASSERT_OK(lines->findField(QStringLiteral("Posicion"))->setAsInteger(2));
    ASSERT_OK(lines->post());
    ASSERT_OK(rs.post());
    const int changes = rs.changeCount();

    EXPECT_FALSE(provider->applyUpdates(rs).ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS_DATOS")).toInt(), 0);
    EXPECT_EQ(rs.changeCount(), changes) << "the change log is kept for another try";

    // Fixing only the failing line and applying again stores the document with both lines, so the
    // kept log replays all of its inserts.
    ASSERT_OK(lines->last());
    ASSERT_OK(lines->edit());
    ASSERT_OK(lines->findField(QStringLiteral("Descripcion"))->setAsString(QStringLiteral("corregida")));
    ASSERT_OK(lines->post());
    ASSERT_OK(provider->applyUpdates(rs));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS_DATOS WHERE ID_DOCS = '24F00003'")).toInt(), 2);
}

TEST_F(ProviderStorage, KeyOnlyUpdatesFollowAChangedMasterKeyAndDeleteTakesTheLines)
{
    seed();
    RecordSet rs;
    auto provider = documents();
    ASSERT_OK(provider->open(rs, QStringLiteral("SELECT * FROM DOCS")));
    RecordSet* lines = rs.findField(QStringLiteral("QueryDetalles"))->nestedDataSet();

    // Another window changes a column we do not touch: a key-only WHERE still finds the row.
    exec(QStringLiteral("UPDATE DOCS SET Total = 99 WHERE ID_DOCS = '24F00001'"));
    ASSERT_OK(rs.edit());
    // The master key changes from 24F00001 to 24F00077 while only the first line is edited; the
    // counts below show both stored lines moved to the new key.
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOCS"))->setAsString(QStringLiteral("24F00077")));
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("Sur")));
    ASSERT_OK(lines->first());
    ASSERT_OK(lines->edit());
    ASSERT_OK(lines->findField(QStringLiteral("Cantidad"))->setAsFloat(5));
    // Only the master is posted, yet the edited line's Cantidad of 5 reaches the table.
    ASSERT_OK(rs.post());
    ASSERT_OK(provider->applyUpdates(rs));
    // 99 survives, so the update did not write back the 121.5 loaded earlier for the untouched
    // Total column.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Total FROM DOCS WHERE ID_DOCS = '24F00077'")).toDouble(), 99.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS_DATOS WHERE ID_DOCS = '24F00077'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS_DATOS WHERE ID_DOCS = '24F00001'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(Cantidad) FROM DOCS_DATOS")).toDouble(), 5.0);

    // A record that someone else deleted: the whole apply fails and changes nothing.
    exec(QStringLiteral("INSERT INTO DOCS (ID_DOCS, Nombre) VALUES ('24F00078', 'Otro')"));
    RecordSet two;
    ASSERT_OK(provider->open(two, QStringLiteral("SELECT * FROM DOCS ORDER BY ID_DOCS")));
    ASSERT_EQ(two.recordCount(), 2);
    exec(QStringLiteral("DELETE FROM DOCS WHERE ID_DOCS = '24F00078'"));
    ASSERT_OK(two.first());
    ASSERT_OK(two.edit());
    ASSERT_OK(two.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("primero")));
    ASSERT_OK(two.next());
    ASSERT_OK(two.edit());
    ASSERT_OK(two.findField(QStringLiteral("Nombre"))->setAsString(QStringLiteral("segundo")));
    ASSERT_OK(two.post());
    Status s = provider->applyUpdates(two);
    EXPECT_FALSE(s.ok());
    // Nombre is still Sur, so the edit to the first record was discarded along with the failing
    // second one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre FROM DOCS WHERE ID_DOCS = '24F00077'")).toString(), QStringLiteral("Sur"));

    // Deleting a document deletes its stored lines in the same apply.
    RecordSet three;
    ASSERT_OK(provider->open(three, QStringLiteral("SELECT * FROM DOCS WHERE ID_DOCS = '24F00077'")));
    // deleteRecord is called on the master alone; no line is removed by hand.
    ASSERT_OK(three.deleteRecord());
    ASSERT_OK(provider->applyUpdates(three));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS_DATOS")).toInt(), 0);
}

TEST_F(ProviderStorage, CopyOfADocumentIsStoredWithNewLineKeys)
{
    seed();
    RecordSet rs;
    auto provider = documents();
    ASSERT_OK(provider->open(rs, QStringLiteral("SELECT * FROM DOCS WHERE ID_DOCS = '24F00001'")));
    ASSERT_OK(copyDataSet(rs, rs, QStringLiteral("ID_DOCS"), QStringLiteral("24F00002")));
    ASSERT_OK(provider->applyUpdates(rs));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre FROM DOCS WHERE ID_DOCS = '24F00002'")).toString(), QStringLiteral("Norte"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS_DATOS WHERE ID_DOCS = '24F00002'")).toInt(), 2);
    // Four lines in all: the two seeded ones keep their rows, and the two copies were inserted as
    // new rows with counter keys of their own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS_DATOS")).toInt(), 4);
}

TEST_F(ProviderStorage, ATextLongerThanItsColumnIsRefusedOnEveryBackend)
{
    // A record set that does not know the widths (built by hand, as a script may): the
    // provider measures against the table, so SQLite does not keep what PostgreSQL
    // would refuse, and neither stores a cut value.
    RecordSet rs;
    // Fields made without a size, so the record set itself accepts any length and only the
    // provider's check against the table can refuse it.
    ASSERT_OK(rs.setFieldDefs({FieldDef::make(QStringLiteral("ID_DOCS"), FieldKind::String),
                               FieldDef::make(QStringLiteral("Nombre"), FieldKind::String)}));
    ASSERT_OK(rs.createDataSet());
    ASSERT_OK(rs.append());
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOCS"))->setAsString(QStringLiteral("24F00009")));
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QString(51, QLatin1Char('x'))));
    ASSERT_OK(rs.post());
    // A provider without details is enough for this flat record set.
    Provider provider(*m_db, QStringLiteral("DOCS"));
    Status s = provider.applyUpdates(rs);
    ASSERT_FALSE(s.ok());
    // The error carries the field name, the column width and the length given: Nombre, 50, 51.
    EXPECT_EQ(s.error().args, (QStringList{QStringLiteral("Nombre"), QStringLiteral("50"), QStringLiteral("51")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCS")).toInt(), 0);

    // Exactly the width is stored; an update is measured the same way.
    ASSERT_OK(rs.edit());
    ASSERT_OK(rs.findField(QStringLiteral("Nombre"))->setAsString(QString(50, QLatin1Char('y'))));
    ASSERT_OK(rs.post());
    ASSERT_OK(provider.applyUpdates(rs));
    ASSERT_OK(rs.edit());
    // 24F000090000X is 13 characters against VARCHAR(12), so the key update fails and the stored
    // key stays 24F00009.
    ASSERT_OK(rs.findField(QStringLiteral("ID_DOCS"))->setAsString(QStringLiteral("24F000090000X")));
    ASSERT_OK(rs.post());
    s = provider.applyUpdates(rs);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().args.value(0), QStringLiteral("ID_DOCS"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID_DOCS FROM DOCS")).toString(), QStringLiteral("24F00009"));
}
