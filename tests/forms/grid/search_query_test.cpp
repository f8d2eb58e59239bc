// The advanced search's SQL: its exact text, and what it finds in a real database
// (SQLite, and PostgreSQL with VELMORA_TEST_PG).

#include "forms/search_query.h"
#include "tests/data/numbering/test_backend.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;
using namespace velmora::forms;

namespace {

// Checks the advanced search's SQL. buildSearchSql turns a base query, a search text, typed
// columns and an optional extra condition into one query. searchClause makes one column's
// condition, and searchDateText reads a typed date. Text columns get LIKE. Integer and float
// columns get STR(...) LIKE, or an equality for yes/no words. Date columns get a clause only when
// the text reads as a date, and Other columns get nothing. Apostrophes are doubled, and column
// clauses and the extra condition are joined with OR. The fixture runs built queries against a
// real table through ServerModeSource.
TEST(SearchSql, IsBuiltClauseByClause)
{
    const QList<SearchColumn> cols = {{QStringLiteral("Nombre"), FieldClass::Text},
                                      {QStringLiteral("Foto"), FieldClass::Other},
                                      {QStringLiteral("Activo"), FieldClass::Integer},
                                      {QStringLiteral("Importe"), FieldClass::Float},
                                      {QStringLiteral("Alta"), FieldClass::DateTime}};
    // LIMIT 0 is cut from the base. Foto adds nothing as an Other column, and Alta adds nothing
    // because "d'a" is no date. Each apostrophe is doubled.
    EXPECT_EQ(buildSearchSql(QStringLiteral("SELECT * FROM CLIENTES LIMIT 0 "), QStringLiteral("d'a"), cols, {}),
              QStringLiteral("SELECT * FROM CLIENTES  WHERE  Nombre LIKE '%d''a%'  OR  STR(Activo) LIKE '%d''a%'  OR "
                             " STR(Importe) LIKE '%d''a%' "));
    // A base that already has WHERE gets the search ANDed in parentheses. "no" on the integer
    // column becomes Activo = 0, and the date column adds nothing.
    EXPECT_EQ(buildSearchSql(QStringLiteral("SELECT * FROM CLIENTES WHERE IdUsuario = 'x' "), QStringLiteral("no"),
                             {cols[2], cols[4]}, {}),
              QStringLiteral("SELECT * FROM CLIENTES WHERE IdUsuario = 'x'  AND ( Activo = 0  ) "));
    // "7/3/16" reads as a date and is searched day first with a four-digit year, 07/03/2016.
    EXPECT_EQ(buildSearchSql(QStringLiteral("SELECT * FROM T"), QStringLiteral("7/3/16"), {cols[4]}, {}),
              QStringLiteral("SELECT * FROM T WHERE  Format(Alta, 'DD/MM/YYYY') like '%07/03/2016%' "));
}

TEST(SearchSql, YesNoWordsAndDates)
{
    struct Case {
        const char* text;
        const char* clause;
    };
    // Upper-casing touches a to z only: "sí" keeps its lower-case í and is searched as text.
    const Case cases[] = {{"si", "Activo = 1 "},
                          {"No", "Activo = 0 "},
                          {"s", "Activo = 1 "},
                          {"sí", " STR(Activo) LIKE '%sí%' "},
                          {"", " STR(Activo) LIKE '%%' "},
                          {"12", " STR(Activo) LIKE '%12%' "}};
    const SearchLocale es;
    // Only yes/no words become an equality. Any other text, empty included, becomes a LIKE on STR,
    // and '%%' matches every non-null value.
    for (const Case& c : cases)
        EXPECT_EQ(searchClause({QStringLiteral("Activo"), FieldClass::Integer}, QString::fromUtf8(c.text),
                               QString::fromUtf8(c.text), es),
                  QString::fromUtf8(c.clause))
            << c.text;

    EXPECT_EQ(searchDateText(QStringLiteral("07/03/2016"), QStringLiteral("dd/MM/yyyy")), QStringLiteral("07/03/2016"));
    EXPECT_EQ(searchDateText(QStringLiteral("7/3/16"), QStringLiteral("dd/MM/yy")), QStringLiteral("07/03/2016"));
    // With a month-first format, "3/7/2016" is read as 7 March and still comes back day first.
    EXPECT_EQ(searchDateText(QStringLiteral("3/7/2016"), QStringLiteral("M/d/yy")), QStringLiteral("07/03/2016"));
    // An impossible day, a word, empty text and a bare year each give an empty string.
    for (const char* notADate : {"31/02/2016", "Peña", "", "2016"})
        EXPECT_TRUE(searchDateText(QString::fromUtf8(notADate), QStringLiteral("dd/MM/yyyy")).isEmpty()) << notADate;
}

TEST(SearchSql, ExtraConditionTakesTheTextAtItsPlaceholder)
{
    const QString extra = QStringLiteral(" ID_INGRESOS IN (SELECT ID_INGRESOS FROM INGRESOS_DATOS WHERE "
                                         "Descripcion LIKE '%") + kSearchTextPlaceholder + QStringLiteral("%') ");
    // With no columns, the extra condition stands alone after WHERE, and its placeholder is
    // replaced by the escaped text, so o'k becomes o''k.
    EXPECT_EQ(buildSearchSql(QStringLiteral("SELECT * FROM INGRESOS"), QStringLiteral("o'k"), {}, extra),
              QStringLiteral("SELECT * FROM INGRESOS WHERE  ID_INGRESOS IN (SELECT ID_INGRESOS FROM INGRESOS_DATOS "
                             "WHERE Descripcion LIKE '%o''k%') "));
    // Under a base WHERE the extra condition stays inside the parentheses.
    EXPECT_EQ(buildSearchSql(QStringLiteral("SELECT * FROM INGRESOS WHERE A = 1"), QStringLiteral("x"),
                             {{QStringLiteral("Nombre"), FieldClass::Text}}, QStringLiteral("B = '{TEXTO}'")),
              QStringLiteral("SELECT * FROM INGRESOS WHERE A = 1 AND (  Nombre LIKE '%x%'  OR B = 'x' ) "));
}

// Builds a keyed table with five rows chosen for the search cases. They hold an apostrophe, a
// non-ASCII name, a date-like text, and two timestamps at opposite ends of 7 March 2016. Row 05
// holds only its key and group. m_source is opened over the table so searchColumnsFor can learn
// each field's class.
class SearchOnDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        VELMORA_OPEN_SCRATCH(m_scratch);
        m_table = m_scratch.table(QStringLiteral("GRIDSEARCH"));
        ASSERT_TRUE(m_scratch
                        .createKeyTable(m_table, QStringLiteral("Nombre VARCHAR(50), Notas MEMO, Activo INTEGER, "
                                                                "Importe FLOAT, Alta DATETIME, Grupo VARCHAR(2)"))
                        .ok());
        struct R {
            const char* key;
            const char* name; // null: no value
            const char* notes;
            int active;
            double amount;
            const char* date;
            const char* group;
        };
        const R rows[] = {
            {"01", "O'Brien", nullptr, 1, 10.5, "2016-03-07 09:30:00", "A"},
            {"02", "Peña", "nota", 0, 20, "2016-03-08 00:00:00", "A"},
            {"03", "pedido 07/03/2016", nullptr, 0, 30, "2015-01-01 00:00:00", "B"},
            {"04", "Sin nada", nullptr, 1, 0, "2016-03-07 23:59:00", "B"},
            {"05", nullptr, nullptr, 1, 0, nullptr, "A"},
        };
        for (const R& r : rows) {
            // A null pointer becomes a QVariant that is null yet typed as a string, so the bound
            // parameter still carries a type.
            auto text = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType(QMetaType::QString)); };
            // Dates are parsed from yyyy-MM-dd hh:mm:ss, and a missing one is bound as a typed
            // null date-time.
            Result<int> ok = m_scratch.db().execute(
                QStringLiteral("INSERT INTO [%1] VALUES (:K, :N, :M, :A, :I, :D, :G)").arg(m_table),
                {{QStringLiteral("K"), QString::fromLatin1(r.key)},
                 {QStringLiteral("N"), text(r.name)},
                 {QStringLiteral("M"), text(r.notes)},
                 {QStringLiteral("A"), r.active},
                 {QStringLiteral("I"), r.amount},
                 {QStringLiteral("D"), r.date ? QVariant(QDateTime::fromString(QString::fromLatin1(r.date),
                                                                                QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                                              : QVariant(QMetaType(QMetaType::QDateTime))},
                 {QStringLiteral("G"), QString::fromLatin1(r.group)}});
            ASSERT_TRUE(ok.ok()) << qPrintable(ok.error().message());
        }
        // Null amounts and flags for row 05, so an empty text finds it nowhere.
        ASSERT_TRUE(m_scratch.db()
                        .execute(QStringLiteral("UPDATE [%1] SET Importe = NULL, Activo = NULL WHERE [ID_%1] = '05'")
                                     .arg(m_table))
                        .ok());
        m_source.setDatabase(&m_scratch.db());
        m_source.setKeyFieldNames(QStringLiteral("ID_") + m_table);
        m_source.setSQL(QStringLiteral("SELECT * FROM [%1]").arg(m_table));
        ASSERT_TRUE(m_source.open().ok());
    }

    // Builds the search over the named fields, opens a fresh ServerModeSource on it with the same
    // key field, and returns the first key value of each row. If opening fails, the SQL and the
    // database's message go into the failure.
    QStringList find(const QString& baseSql, const QString& text, const QStringList& columns, const QString& extra = {})
    {
        const QString sql = buildSearchSql(baseSql, text, searchColumnsFor(columns, m_source), extra);
        ServerModeSource s(&m_scratch.db());
        s.setKeyFieldNames(QStringLiteral("ID_") + m_table);
        s.setSQL(sql);
        Status st = s.open();
        EXPECT_TRUE(st.ok()) << qPrintable(sql + QStringLiteral("\n") + (st.ok() ? QString() : st.error().message()));
        QStringList keys;
        for (int r = 0; r < s.rowCount(); ++r)
            keys.append(s.keyOfRow(r).value(0).toString());
        return keys;
    }

    velmora::testing::ScratchDatabase m_scratch;
    QString m_table;
    ServerModeSource m_source;
};

TEST_F(SearchOnDatabase, FindsWhatTheUserMeans)
{
    const QString base = QStringLiteral("SELECT * FROM [%1]").arg(m_table);
    const QStringList all = {QStringLiteral("Nombre"), QStringLiteral("Notas"), QStringLiteral("Activo"),
                             QStringLiteral("Importe"), QStringLiteral("Alta")};
    struct Case {
        QString what;
        QString base;
        QString text;
        QStringList columns;
        QStringList keys;
    };
    // Traced on the rows: "no" and "si" test Activo = 0 or 1, so 05, whose Activo is NULL, is in
    // neither. "07/03/2016" finds 03 through Nombre's text, and 01 and 04 through Alta, but not
    // 02, which is on the 8th. Under Grupo = 'B', "d" matches "pedido" and "Sin nada". Empty text
    // makes LIKE '%%', which skips NULLs, so 05 drops out.
    const QList<Case> cases = {
        {QStringLiteral("apostrophe"), base, QStringLiteral("o'bri"), all, {QStringLiteral("01")}},
        {QStringLiteral("letter case ignored"), base, QStringLiteral("PEÑA"), {QStringLiteral("Nombre")}, {QStringLiteral("02")}},
        {QStringLiteral("no on an integer column"), base, QStringLiteral("no"), {QStringLiteral("Activo")},
         {QStringLiteral("02"), QStringLiteral("03")}},
        {QStringLiteral("si on an integer column"), base, QStringLiteral("si"), {QStringLiteral("Activo")},
         {QStringLiteral("01"), QStringLiteral("04")}},
        {QStringLiteral("a date matches its day and the same text"), base, QStringLiteral("07/03/2016"),
         {QStringLiteral("Nombre"), QStringLiteral("Alta")},
         {QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("04")}},
        {QStringLiteral("a number as text"), base, QStringLiteral("10.5"), all, {QStringLiteral("01")}},
        {QStringLiteral("the base's WHERE still applies"), base + QStringLiteral(" WHERE Grupo = 'B' "),
         QStringLiteral("d"), {QStringLiteral("Nombre")}, {QStringLiteral("03"), QStringLiteral("04")}},
        {QStringLiteral("empty text: rows with a value"), base, QString(),
         {QStringLiteral("Nombre"), QStringLiteral("Importe")},
         {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")}},
        {QStringLiteral("empty text, a memo column"), base, QString(), {QStringLiteral("Notas")}, {QStringLiteral("02")}},
        {QStringLiteral("extra condition alone"), base, QStringLiteral("ot"), {},
         {QStringLiteral("02")}},
    };
    for (const Case& c : cases) {
        // An empty column list switches on the extra condition, a Notas LIKE around the
        // placeholder, so "ot" finds only 02's "nota".
        const QString extra = c.columns.isEmpty()
                                  ? QStringLiteral(" Notas LIKE '%") + kSearchTextPlaceholder + QStringLiteral("%' ")
                                  : QString();
        QStringList got = find(c.base, c.text, c.columns, extra);
        // Keys are sorted before comparing, so the order the query returns rows in does not
        // matter.
        got.sort();
        EXPECT_EQ(got, c.keys) << qPrintable(c.what);
    }
}

TEST_F(SearchOnDatabase, NoColumnAndNoConditionIsTheDatabasesError)
{
    ServerModeSource s(&m_scratch.db());
    s.setKeyFieldNames(QStringLiteral("ID_") + m_table);
    // With neither columns nor an extra condition, the built SQL is left for the database to
    // reject, and open() is expected to report it.
    s.setSQL(buildSearchSql(QStringLiteral("SELECT * FROM [%1]").arg(m_table), QStringLiteral("x"), {}, {}));
    EXPECT_FALSE(s.open().ok());
}

} // namespace
