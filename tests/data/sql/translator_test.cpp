// The text the translator writes for each backend, on a small fake schema.

#include "data/sql/access_translator.h"
#include "tests/data/sql/fake_schema.h"

#include <gtest/gtest.h>

using namespace velmora::sql;
using velmora::testing::FakeSchema;

namespace {

// One translation case: the Access input and the exact text expected from each backend. The texts
// are compared byte for byte, so spacing, keyword case and quoting all matter.
struct Case {
    const char* access;
    const char* sqlite;
    const char* postgres;
};

// Lets gtest show a failing parameter as its Access input instead of a byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.access;
}

class Translation : public ::testing::TestWithParam<Case> {};

// Translates the same input once per backend with the fake schema. The schema resolves names to
// their stored spelling and lets column kinds drive the rewrites of Yes/No tests, numeric division
// and date arithmetic.
TEST_P(Translation, MatchesBothBackends)
{
    // A fresh const schema for each case, passed by pointer, so the translator can only read it.
    const FakeSchema schema;
    const Case& c = GetParam();
    const QString access = QString::fromUtf8(c.access);
    // Only the sql text is compared here. The parameter list and the returnsRows and
    // isSchemaChange flags are checked by the separate tests below.
    EXPECT_EQ(translateAccessSql(access, Backend::SQLite, &schema).sql.toStdString(), c.sqlite);
    EXPECT_EQ(translateAccessSql(access, Backend::PostgreSQL, &schema).sql.toStdString(), c.postgres);
}

// The expected texts show the rules by example. [nombre] and nif take the schema's spelling,
// Nombre and NIF. Posicion is Integer, so Posicion / 2 is cast to a floating type while Posicion +
// 1 is left alone. A Yes/No column compared with true or -1, or used on its own, becomes <> 0, and
// assigning -1 or true stores 1. On PostgreSQL, ORDER BY on a Text column gains COLLATE "C" and
// NULLS FIRST, or NULLS LAST with DESC, while the alias N gets only NULLS FIRST.
const Case kCases[] = {
    // Names: brackets undone, stored spelling, quoted on PostgreSQL.
    {"SELECT [nombre], nif FROM [clientes]", "SELECT Nombre, NIF FROM CLIENTES",
     R"(SELECT "Nombre", "NIF" FROM "CLIENTES")"},
    {"SELECT MAX(LEN(ID_CLIENTES)) As L FROM CLIENTES",
     "SELECT MAX(length(ID_CLIENTES)) AS L FROM CLIENTES",
     R"(SELECT MAX(length("ID_CLIENTES")) AS "L" FROM "CLIENTES")"},
    {"SELECT MAX(ID_CLIENTES) AS Numero FROM CLIENTES WHERE LEN(ID_CLIENTES)=6 AND ID_CLIENTES LIKE '16F%'",
     "SELECT MAX(ID_CLIENTES) AS Numero FROM CLIENTES WHERE length(ID_CLIENTES) = 6 AND ID_CLIENTES LIKE '16F%'",
     R"(SELECT MAX("ID_CLIENTES") AS "Numero" FROM "CLIENTES" WHERE length("ID_CLIENTES") = 6 AND "ID_CLIENTES" ILIKE '16F%')"},
    // + joins texts, adds numbers; & always joins with Null as "".
    {"SELECT 'C' + ID_CLIENTES AS Clave, Nombre FROM CLIENTES UNION ALL SELECT 'P' + ID_PROVEEDORES AS Clave, Nombre FROM PROVEEDORES",
     "SELECT 'C' || ID_CLIENTES AS Clave, Nombre FROM CLIENTES UNION ALL SELECT 'P' || ID_PROVEEDORES AS Clave, Nombre FROM PROVEEDORES",
     R"(SELECT 'C' || "ID_CLIENTES" AS "Clave", "Nombre" FROM "CLIENTES" UNION ALL SELECT 'P' || "ID_PROVEEDORES" AS "Clave", "Nombre" FROM "PROVEEDORES")"},
    {"SELECT *, Nombre + ' (' + ID_CLIENTES + IIF(NombreComercial <>'', ' '+ NombreComercial, '') + ')' As NombreCompleto FROM CLIENTES ORDER BY Nombre",
     "SELECT *, Nombre || ' (' || ID_CLIENTES || CASE WHEN NombreComercial <> '' THEN ' ' || NombreComercial ELSE '' END || ')' AS NombreCompleto FROM CLIENTES ORDER BY Nombre",
     R"(SELECT *, "Nombre" || ' (' || "ID_CLIENTES" || CASE WHEN "NombreComercial" <> '' THEN ' ' || "NombreComercial" ELSE '' END || ')' AS "NombreCompleto" FROM "CLIENTES" ORDER BY "Nombre" COLLATE "C" NULLS FIRST)"},
    {"UPDATE PRODUCTOS SET TOTAL=Precio * ((100 - IIF(Descuento IS NULL, 0, Descuento) ) / 100 ) * (IVA/100 + 1)",
     "UPDATE PRODUCTOS SET TOTAL = Precio * ((100 - CASE WHEN Descuento IS NULL THEN 0 ELSE Descuento END) / 100) * (IVA / 100 + 1)",
     R"(UPDATE "PRODUCTOS" SET "TOTAL" = "Precio" * ((100 - CASE WHEN "Descuento" IS NULL THEN 0 ELSE "Descuento" END) / 100) * ("IVA" / 100 + 1))"},
    {"SELECT Posicion / 2, Posicion + 1 FROM INGRESOS_DATOS",
     "SELECT CAST(Posicion AS REAL) / 2, Posicion + 1 FROM INGRESOS_DATOS",
     R"(SELECT CAST("Posicion" AS DOUBLE PRECISION) / 2, "Posicion" + 1 FROM "INGRESOS_DATOS")"},
    {"SELECT Nombre & TOTAL & Null AS T FROM INGRESOS",
     "SELECT COALESCE(Nombre, '') || COALESCE(vel_cstr(TOTAL), '') || COALESCE(vel_cstr(NULL), '') AS T FROM INGRESOS",
     R"(SELECT COALESCE("Nombre", '') || COALESCE(vel_cstr(CAST("TOTAL" AS DOUBLE PRECISION)), '') || COALESCE(vel_cstr(NULL), '') AS "T" FROM "INGRESOS")"},
    // Dates.
    {"SELECT * FROM INGRESOS WHERE Fecha <= #2016-03-07# AND Fecha > #03/07/2016 10:30:00#",
     "SELECT * FROM INGRESOS WHERE Fecha <= '2016-03-07 00:00:00' AND Fecha > '2016-03-07 10:30:00'",
     R"(SELECT * FROM "INGRESOS" WHERE "Fecha" <= TIMESTAMP '2016-03-07 00:00:00' AND "Fecha" > TIMESTAMP '2016-03-07 10:30:00')"},
    {"SELECT Format(Fecha, 'DD/MM/YYYY'), Year(Fecha) FROM INGRESOS WHERE Format(Fecha, 'DD/MM/YYYY') like '%07/03%'",
     "SELECT vel_format(Fecha, 'DD/MM/YYYY'), CAST(strftime('%Y', Fecha) AS INTEGER) FROM INGRESOS WHERE vel_format(Fecha, 'DD/MM/YYYY') LIKE '%07/03%'",
     R"(SELECT vel_format("Fecha", 'DD/MM/YYYY'), CAST(floor(EXTRACT(YEAR FROM "Fecha")) AS INTEGER) FROM "INGRESOS" WHERE vel_format("Fecha", 'DD/MM/YYYY') ILIKE '%07/03%')"},
    {"SELECT Fecha + 30 AS V FROM INGRESOS",
     "SELECT strftime('%Y-%m-%d %H:%M:%S', Fecha, 30 || ' days') AS V FROM INGRESOS",
     R"(SELECT ("Fecha" + 30 * INTERVAL '1 day') AS "V" FROM "INGRESOS")"},
    // Yes/No: stored 1/0, Access's -1 counts as true.
    {"SELECT Rectificativa as Imprimir, * FROM INGRESOS WHERE Rectificativa = false ",
     "SELECT Rectificativa AS Imprimir, * FROM INGRESOS WHERE Rectificativa = 0",
     R"(SELECT "Rectificativa" AS "Imprimir", * FROM "INGRESOS" WHERE "Rectificativa" = 0)"},
    {"SELECT * FROM INGRESOS WHERE Pagado = true OR Pagado = -1 OR Pagado OR NOT Rectificativa",
     "SELECT * FROM INGRESOS WHERE Pagado <> 0 OR Pagado <> 0 OR Pagado <> 0 OR NOT Rectificativa <> 0",
     R"(SELECT * FROM "INGRESOS" WHERE "Pagado" <> 0 OR "Pagado" <> 0 OR "Pagado" <> 0 OR NOT "Rectificativa" <> 0)"},
    {"UPDATE PRESUPUESTOS SET Traspasado=-1 WHERE ID_PRESUPUESTOS='P1'",
     "UPDATE PRESUPUESTOS SET Traspasado = 1 WHERE ID_PRESUPUESTOS = 'P1'",
     R"(UPDATE "PRESUPUESTOS" SET "Traspasado" = 1 WHERE "ID_PRESUPUESTOS" = 'P1')"},
    {"SELECT (TOTAL > 100) AS Grande FROM INGRESOS",
     "SELECT (TOTAL > 100) AS Grande FROM INGRESOS",
     R"(SELECT CAST(("TOTAL" > 100) AS INTEGER) AS "Grande" FROM "INGRESOS")"},
    // Parameters, in order, repeated names each time; a colon inside text is text.
    {"SELECT * FROM USUARIOS WHERE NIF = :N AND Clave = :C AND ID_GRUPOS <> ':X' AND NIF <> :n",
     "SELECT * FROM USUARIOS WHERE NIF = ? AND Clave = ? AND ID_GRUPOS <> ':X' AND NIF <> ?",
     R"(SELECT * FROM "USUARIOS" WHERE "NIF" = ? AND "Clave" = ? AND "ID_GRUPOS" <> ':X' AND "NIF" <> ?)"},
    // SELECT * over a join: shared names come back as TABLE.Column.
    {"SELECT * FROM USUARIOS INNER JOIN GRUPOS_DATOS ON GRUPOS_DATOS.ID_GRUPOS = USUARIOS.ID_GRUPOS WHERE NIF = :N",
     "SELECT USUARIOS.ID_USUARIOS, USUARIOS.NIF, USUARIOS.Clave, USUARIOS.ID_GRUPOS AS [USUARIOS.ID_GRUPOS], "
     "GRUPOS_DATOS.ID_GRUPOS AS [GRUPOS_DATOS.ID_GRUPOS], GRUPOS_DATOS.Objeto, GRUPOS_DATOS.SinSolapar "
     "FROM USUARIOS INNER JOIN GRUPOS_DATOS ON GRUPOS_DATOS.ID_GRUPOS = USUARIOS.ID_GRUPOS WHERE NIF = ?",
     R"(SELECT "USUARIOS"."ID_USUARIOS", "USUARIOS"."NIF", "USUARIOS"."Clave", "USUARIOS"."ID_GRUPOS" AS "USUARIOS.ID_GRUPOS", )"
     R"("GRUPOS_DATOS"."ID_GRUPOS" AS "GRUPOS_DATOS.ID_GRUPOS", "GRUPOS_DATOS"."Objeto", "GRUPOS_DATOS"."SinSolapar" )"
     R"(FROM "USUARIOS" INNER JOIN "GRUPOS_DATOS" ON "GRUPOS_DATOS"."ID_GRUPOS" = "USUARIOS"."ID_GRUPOS" WHERE "NIF" = ?)"},
    // Access's nested join parentheses, an alias and a subquery.
    {"SELECT I.ID_INGRESOS, C.Email, F.Nombre FROM ((INGRESOS AS I LEFT JOIN CLIENTES C ON C.ID_CLIENTES = I.ID_CLIENTES) "
     "LEFT JOIN FORMAS_PAGO F ON F.ID_FORMAS_PAGO = C.NIF) WHERE I.ID_INGRESOS IN (SELECT ID_INGRESOS FROM INGRESOS_DATOS "
     "WHERE Descripcion LIKE '%x%')",
     "SELECT I.ID_INGRESOS, C.Email, F.Nombre FROM INGRESOS AS I LEFT JOIN CLIENTES AS C ON C.ID_CLIENTES = I.ID_CLIENTES "
     "LEFT JOIN FORMAS_PAGO AS F ON F.ID_FORMAS_PAGO = C.NIF WHERE I.ID_INGRESOS IN (SELECT ID_INGRESOS FROM INGRESOS_DATOS "
     "WHERE Descripcion LIKE '%x%')",
     R"(SELECT "I"."ID_INGRESOS", "C"."Email", "F"."Nombre" FROM "INGRESOS" AS "I" LEFT JOIN "CLIENTES" AS "C" ON "C"."ID_CLIENTES" = "I"."ID_CLIENTES" )"
     R"(LEFT JOIN "FORMAS_PAGO" AS "F" ON "F"."ID_FORMAS_PAGO" = "C"."NIF" WHERE "I"."ID_INGRESOS" IN (SELECT "ID_INGRESOS" FROM "INGRESOS_DATOS" )"
     R"(WHERE "Descripcion" ILIKE '%x%'))"},
    {"SELECT DISTINCT TOP 5 Nombre, COUNT(*) AS N FROM CLIENTES GROUP BY Nombre HAVING COUNT(*) > 1 ORDER BY Nombre DESC",
     "SELECT DISTINCT Nombre, COUNT(*) AS N FROM CLIENTES GROUP BY Nombre HAVING COUNT(*) > 1 ORDER BY Nombre DESC LIMIT 5",
     R"(SELECT DISTINCT "Nombre", COUNT(*) AS "N" FROM "CLIENTES" GROUP BY "Nombre" HAVING COUNT(*) > 1 ORDER BY "Nombre" DESC NULLS LAST LIMIT 5)"},
    {"SELECT Nombre + '!' AS N FROM CLIENTES ORDER BY N, Email", "SELECT Nombre || '!' AS N FROM CLIENTES ORDER BY N, Email",
     R"(SELECT "Nombre" || '!' AS "N" FROM "CLIENTES" ORDER BY "N" NULLS FIRST, "Email" COLLATE "C" NULLS FIRST)"},
    {"DELETE * FROM INGRESOS_DATOS WHERE ID_INGRESOS = 'F1'", "DELETE FROM INGRESOS_DATOS WHERE ID_INGRESOS = 'F1'",
     R"(DELETE FROM "INGRESOS_DATOS" WHERE "ID_INGRESOS" = 'F1')"},
    {"INSERT INTO CLIENTES (id_clientes, Nombre, Activo) VALUES ('1', \"Ana\", true)",
     "INSERT INTO CLIENTES (ID_CLIENTES, Nombre, Activo) VALUES ('1', 'Ana', 1)",
     R"(INSERT INTO "CLIENTES" ("ID_CLIENTES", "Nombre", "Activo") VALUES ('1', 'Ana', 1))"},
    // Schema statements with the Access types.
    {"CREATE TABLE [MiTabla] ([ID_MiTabla] VARCHAR(32), PRIMARY KEY ([ID_MiTabla]));",
     "CREATE TABLE MiTabla (ID_MiTabla VARCHAR(32), PRIMARY KEY (ID_MiTabla))",
     R"(CREATE TABLE "MiTabla" ("ID_MiTabla" VARCHAR(32), PRIMARY KEY ("ID_MiTabla")))"},
    {"CREATE TABLE T (Id COUNTER, Nota MEMO, Alta DATETIME DEFAULT Now(), Hecho BIT, Importe CURRENCY NOT NULL, "
     "N LONG, F DOUBLE, Foto LONGBINARY, Codigo TEXT(10), PRIMARY KEY (Id))",
     "CREATE TABLE T (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nota TEXT, Alta DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')), "
     "Hecho BOOLEAN NOT NULL DEFAULT 0, Importe CURRENCY NOT NULL, N INT, F DOUBLE, Foto BLOB, Codigo VARCHAR(10))",
     R"(CREATE TABLE "T" ("Id" SERIAL, "Nota" TEXT, "Alta" TIMESTAMP DEFAULT (LOCALTIMESTAMP(0)), "Hecho" vel_yesno NOT NULL DEFAULT 0, )"
     R"("Importe" vel_currency NOT NULL, "N" INTEGER, "F" DOUBLE PRECISION, "Foto" BYTEA, "Codigo" VARCHAR(10), PRIMARY KEY ("Id")))"},
    {"ALTER TABLE [clientes] ADD COLUMN [Moroso] BIT ", "ALTER TABLE CLIENTES ADD COLUMN Moroso BOOLEAN NOT NULL DEFAULT 0",
     R"(ALTER TABLE "CLIENTES" ADD COLUMN "Moroso" vel_yesno NOT NULL DEFAULT 0)"},
    {"ALTER TABLE [clientes] DROP COLUMN [email] ", "ALTER TABLE CLIENTES DROP COLUMN Email",
     R"(ALTER TABLE "CLIENTES" DROP COLUMN "Email")"},
    {"CREATE UNIQUE INDEX ix ON CLIENTES (NIF DESC)", "CREATE UNIQUE INDEX CLIENTES_ix ON CLIENTES (NIF DESC)",
     R"(CREATE UNIQUE INDEX "CLIENTES_ix" ON "CLIENTES" ("NIF" DESC))"},
    // A name that is a keyword of the backend, and a function nobody maps.
    {"SELECT [Order], Nz(Nombre), Mid(Nombre, 2, 3), UCase(Nombre) FROM T", "SELECT [Order], COALESCE(Nombre, ''), substr(Nombre, 2, 3), vel_ucase(Nombre) FROM T",
     R"(SELECT "Order", COALESCE("Nombre", ''), substr(CAST("Nombre" AS TEXT), 2, 3), upper(CAST("Nombre" AS TEXT)) FROM "T")"},
    {"SELECT First(Nombre) FROM CLIENTES", "SELECT First(Nombre) FROM CLIENTES", R"(SELECT First("Nombre") FROM "CLIENTES")"},
};

// Each element of kCases becomes one instance of MatchesBothBackends. In the DDL cases, an index
// name is prefixed with its table, so ix becomes CLIENTES_ix. COUNTER becomes INTEGER PRIMARY KEY
// AUTOINCREMENT on SQLite, which drops the separate PRIMARY KEY clause, and becomes SERIAL on
// PostgreSQL, which keeps that clause.
INSTANTIATE_TEST_SUITE_P(Access, Translation, ::testing::ValuesIn(kCases));

// Checks the metadata beside the text. Placeholders are listed in textual order, including the one
// inside the subquery, and each occurrence becomes its own ?, so callers bind by position.
TEST(Translator, ParametersAreListedInOrderOfTheirPlaceholders)
{
    const FakeSchema schema;
    // TOP 3 with SELECT * still counts as a row-returning statement.
    const auto t = translateAccessSql(
        QStringLiteral("SELECT TOP 3 * FROM INGRESOS WHERE Nombre LIKE :P AND ID_CLIENTES IN (SELECT ID_CLIENTES FROM CLIENTES WHERE NIF = :N) AND Nombre <> :P"),
        Backend::SQLite, &schema);
    // P is listed twice because every occurrence is kept, not merged by name; the subquery's N
    // sits between the two.
    EXPECT_EQ(t.parameters, QStringList({QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("P")}));
    // Three names listed means three question marks in the text, one per occurrence.
    EXPECT_EQ(t.sql.count(QLatin1Char('?')), 3);
    EXPECT_TRUE(t.returnsRows);
    EXPECT_FALSE(t.isSchemaChange);
}

// With parseParameters off, :X outside quotes is left as written. The schema is null, so the table
// and column names also keep the spelling written.
TEST(Translator, ColonIsTextWhenParametersAreOff)
{
    TranslateOptions noParams;
    // Every other option keeps the default of a TranslateOptions built with no arguments.
    noParams.parseParameters = false;
    const auto t = translateAccessSql(QStringLiteral("UPDATE configuracion SET Nombre = 'a' WHERE Nombre = :X"),
                                      Backend::SQLite, nullptr, noParams);
    EXPECT_TRUE(t.parameters.isEmpty());
    EXPECT_TRUE(t.sql.contains(QStringLiteral(":X"))) << t.sql.toStdString();
}

// returnsRows and isSchemaChange must agree on both backends. A parenthesized UNION and the
// TRANSFORM crosstab still return rows, INSERT ... SELECT does not, and DROP, ALTER COLUMN and
// CREATE VIEW count as schema changes.
TEST(Translator, StatementKinds)
{
    const struct {
        const char* sql;
        bool rows;
        bool schema;
    } cases[] = {
        {"SELECT 1", true, false},
        {"(SELECT Nombre FROM CLIENTES) UNION (SELECT Nombre FROM PROVEEDORES)", true, false},
        {"INSERT INTO CLIENTES (ID_CLIENTES) SELECT ID_PROVEEDORES FROM PROVEEDORES", false, false},
        {"DROP TABLE X", false, true},
        {"ALTER TABLE CLIENTES ALTER COLUMN Nombre TEXT(200)", false, true},
        {"TRANSFORM Sum(TOTAL) SELECT Nombre FROM INGRESOS GROUP BY Nombre PIVOT Pagado", true, false},
        {"CREATE VIEW V AS SELECT 1", false, true},
    };
    const FakeSchema schema;
    for (const auto& c : cases) {
        for (Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
            const auto t = translateAccessSql(QString::fromLatin1(c.sql), b, &schema);
            EXPECT_EQ(t.returnsRows, c.rows) << c.sql;
            EXPECT_EQ(t.isSchemaChange, c.schema) << c.sql;
            // Every statement, including ones the translator does not rewrite, must come back with
            // some text.
            EXPECT_FALSE(t.sql.isEmpty()) << c.sql;
        }
    }
}

// TRANSFORM and PIVOT are not rewritten, but the tokens inside them still are. Bracketed and
// lower-case names take the schema's spelling and quotes, and the date literal becomes a
// TIMESTAMP. Pagado = true becomes = 1 rather than the <> 0 seen in parsed queries, and :P after
// PIVOT still becomes a parameter.
TEST(Translator, UnknownConstructsPassThroughWithNamesAndLiteralsTranslated)
{
    const FakeSchema schema;
    const auto t = translateAccessSql(
        QStringLiteral("TRANSFORM Sum(TOTAL) SELECT [nombre] FROM ingresos WHERE Fecha > #2016-01-02# AND Pagado = true GROUP BY Nombre PIVOT :P"),
        Backend::PostgreSQL, &schema);
    EXPECT_EQ(t.sql.toStdString(),
              R"(TRANSFORM Sum("TOTAL") SELECT "Nombre" FROM "INGRESOS" WHERE "Fecha" > TIMESTAMP '2016-01-02 00:00:00' AND "Pagado" = 1 GROUP BY "Nombre" PIVOT ?)");
    EXPECT_EQ(t.parameters, QStringList{QStringLiteral("P")});
}

// Translation must return for any input, including unbalanced quotes, brackets or parentheses, a
// missing table name or an impossible date. For the short inputs, only the absence of a crash is
// checked.
TEST(Translator, MalformedInputNeverFails)
{
    const char* inputs[] = {"", "SELECT ((", "SELECT 'abc", "SELECT [abc", "#", ":", "SELECT * FROM WHERE",
                            "CREATE TABLE", "SELECT #2016-13-45#", "ALTER TABLE T ADD COLUMN C NOSUCHTYPE"};
    // 100000 nested parentheses check that nesting depth does not exhaust the stack. The result
    // must still begin with the parentheses as written.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    const auto t = translateAccessSql(QStringLiteral("SELECT ") + QString::fromStdString(deep), Backend::SQLite, nullptr);
    EXPECT_TRUE(t.sql.startsWith(QStringLiteral("SELECT (((")));
    QString chain = QStringLiteral("SELECT 1");
    // A chain of 50000 additions of number literals. With no schema and only numbers, every +
    // stays +, and the input's spacing already matches the output, so the length must be
    // unchanged.
    for (int i = 0; i < 50000; ++i)
        chain += QStringLiteral(" + 1");
    EXPECT_EQ(translateAccessSql(chain, Backend::PostgreSQL, nullptr).sql.size(), chain.size());
    // Each short input is tried on both backends, with no schema.
    for (const char* in : inputs) {
        for (Backend b : {Backend::SQLite, Backend::PostgreSQL}) {
            const auto t = translateAccessSql(QString::fromLatin1(in), b, nullptr);
            (void)t; // the database reports the error; here it only must not crash
        }
    }
    SUCCEED();
}

// Without a schema, names keep the spelling written and are only quoted on PostgreSQL, [x y]
// included. + is decided by its literal operand: next to 'a' it becomes ||, and next to 1 it stays
// +.
TEST(Translator, WithoutSchemaNamesKeepTheirSpellingAndLiteralsDecidePlus)
{
    const auto t = translateAccessSql(QStringLiteral("SELECT 'a' + b, 1 + c FROM [x y]"), Backend::PostgreSQL, nullptr);
    EXPECT_EQ(t.sql.toStdString(), R"(SELECT 'a' || "b", 1 + "c" FROM "x y")");
}

} // namespace
