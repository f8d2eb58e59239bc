// The shipped steps applied one by one through the program's own upgrade on a real
// backend (SQLite here; PostgreSQL in the schema_postgres_test build of this file), then
// the tables and columns the program relies on, the seed data and the demo company.

#include "data/schema/builtin_steps.h"
#include "data/schema/demo_data.h"
#include "data/services/schema_upgrade.h"
#include "data/sql/sql_emitter.h"
#include "tests/support/temp_company.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

using namespace velmora;
using sql::ColumnKind;

namespace {

#ifdef VELMORA_SCHEMA_TEST_POSTGRES
using Fixture = test::PostgresFixture;
#else
using Fixture = test::SqliteFixture;
#endif

// Columns as the program reads them: name, then T(ext) with its size, M(emo), I(nteger),
// C(ounter), F(loat), D(ate), B(oolean, Yes/No) or P(icture).
struct TableCase {
    // Table name as the schema must report it; the test compares it with this literal exactly,
    // case included.
    const char* table;
    // Space-separated name:code pairs. A number after T is the declared size, so "NIF:T20" means
    // Text of size 20, and codes with no number have no size checked.
    const char* columns;
};

// Header columns every document table must carry. They are checked against INGRESOS, GASTOS,
// PRESUPUESTOS and INGRESOS_PROGRAMADOS by kind only, so the sizes written here are not compared.
const char* const kHeader =
    "Fecha:D Nombre:T50 Direccion:T100 CodigoPostal:T10 Ciudad:T100 Provincia:T60 NIF:T18 ConRE:B ConIRPF:B "
    "SinIVA:B Pagado:B Descuento:F IRPF:F BaseImponible1:F BaseImponible2:F BaseImponible3:F IVA1:F IVA2:F IVA3:F "
    "RE1:F RE2:F RE3:F TotalIVA1:F TotalIVA2:F TotalIVA3:F TotalRE1:F TotalRE2:F TotalRE3:F TotalIRPF:F "
    "TotalDescuento:F TOTAL:F ID_FORMAS_PAGO:T2 NumeroCuenta:T50 BIC:T11 Observaciones:M";
// Line columns, checked by kind in each of the four *_DATOS tables that go with the document
// tables.
const char* const kLines =
    "Posicion:I ID_PRODUCTOS:T20 Lote:T50 Descripcion:T255 DescripcionRTF:M Cantidad:F Precio:F Descuento:F IVA:F Importe:F";

// Each entry lists only the columns the program reads. Extra columns in a table are allowed, but a
// listed column that is missing fails the test.
const TableCase kTables[] = {
    {"configuracion",
     "Nombre:T100 NombreComercial:T100 Direccion:T100 Ciudad:T100 CodigoPostal:T10 Provincia:T60 Pais:T60 NIF:T20 "
     "Telefono:T25 Movil:T25 Fax:T25 Web:T100 Email:T100 NumeroCuenta:T50 BIC:T11 Sufijo:T3 RegistroMercantil:T255 "
     "IVAGeneral:F IVAReducido:F IVASuperReducido:F REGeneral:F REReducido:F RESuperReducido:F ConIRPF:B IRPF:F "
     "CalcularIRPFGlobal:B ConRE:B IVAPorDefecto:B EtiquetaIVA:T20 EtiquetaNIF:T20 EtiquetaIRPF:T20 EtiquetaLote:T20 "
     "Series:M DecimalesMoneda:I DecimalesTotalMoneda:I Idioma:T20 VerTodos:B MaximizarVentanas:B VerDetalles:B "
     "NoListaProductos:B UsarRTF:B RTFPlano:B DesactivarDics:B NoVistaPrevia:B FuentesPDF:M Clave:T255 DBVersion:I "
     "CopiasDias:I CopiasFecha:D CopiasRuta:T255 Apariencia:T50 AparienciaNativa:B Touch:B ImagenFondo:P "
     "ImagenCabecera:P ImagenFondoHeight:I ColorCabeceraA:I ColorCabeceraB:I FuenteCabeceraName:T100 "
     "FuenteCabeceraSize:I FuenteCabeceraBold:B FuenteCabeceraColor:I FuenteCabeceraLeft:I FuenteCabeceraTop:I "
     "EmailAsunto:T255 EmailCuerpo:M EmailAsuntoFactura:T255 EmailCuerpoFactura:M EmailAsuntoPresupuesto:T255 "
     "EmailCuerpoPresupuesto:M SMTPEmail:T100 SMTPNombre:T100 SMTPServidor:T100 SMTPPuerto:I SMTPUsuario:T100 "
     "SMTPPassword:T255 SMTPTLS:T10 SMTPEmailCC:T255 SMTPEmailBCC:T255 SMTPConfirmacion:B SMTPPrioridadAlta:B "
     "SMTPNativo:B FirmaCertificado:T255 FirmaCertificadoPassword:T255 FirmaCampo:T100 FirmaRazon:T255 "
     "FirmaLocalizacion:T255 FirmaContacto:T255 FirmaNombre:T100 FirmaApellidos:T100"},
    {"CAMPOS", "ID_CAMPOS:C Tabla:T64 Campo:T64 Tipo:T20 Etiqueta:T100 Clase:T100 Componente:T100 Deshabilitado:B Valores:M Propiedades:M"},
    {"COMANDOS", "ID_COMANDOS:I Nombre:T64 Etiqueta:T100 Script:T255 VistaPrevia:B Cron:I CronDate:D"},
    {"USUARIOS", "ID_USUARIOS:T20 NIF:T50 Clave:T255 ID_GRUPOS:T10"},
    {"GRUPOS_DATOS", "ID_GRUPOS:T10 Objeto:T100 SinSolapar:B"},
    {"TEMAS", "ID_TEMAS:T50 Nombre:T100 ID_IDIOMAS:T2"},
    {"BANCOS", "ID_BANCOS:T4 Nombre:T100 BIC:T11"},
    {"CLIENTES",
     "ID_CLIENTES:T6 Nombre:T50 NombreComercial:T50 NIF:T20 Direccion:T100 CodigoPostal:T10 Ciudad:T100 Provincia:T60 "
     "Pais:T40 Telefono:T25 Movil:T25 Fax:T25 Email:T60 Web:T60 Contacto:T50 Observaciones:M Descuento:F ConRE:B SinIVA:B "
     "ID_FORMAS_PAGO:T2 NumeroCuenta:T50 Entidad:T50 BIC:T11 SEPAMndId:T35 SEPAMndDate:D OrganoGestor:T10 "
     "UnidadTramitadora:T10 OficinaContable:T10 OrganoProponente:T10 IdUsuario:T20"},
    {"PROVEEDORES",
     "ID_PROVEEDORES:T6 Nombre:T50 NombreComercial:T50 NIF:T20 Direccion:T100 CodigoPostal:T10 Ciudad:T100 "
     "Provincia:T60 Pais:T40 Telefono:T25 Movil:T25 Fax:T25 Email:T60 Web:T60 Contacto:T50 Observaciones:M IRPF:F "
     "ConIRPF:B SinIVA:B ID_FORMAS_PAGO:T2 NumeroCuenta:T50 Entidad:T50 BIC:T11"},
    {"PRODUCTOS", "ID_PRODUCTOS:T20 Nombre:T100 Descripcion:M Precio:F IVA:F Descuento:F TOTAL:F"},
    {"FAMILIAS", "ID_FAMILIAS:T10"},
    {"FORMAS_PAGO", "ID_FORMAS_PAGO:T2 Nombre:T100"},
    {"COMERCIALES", "ID_COMERCIALES:T6 Nombre:T100 Email:T60"},
    {"PAISES", "ID_PAISES:T2 Nombre:T60 ID_IDIOMAS:T2 Nacionalidad:T60"},
    {"PROVINCIAS", "ID_PROVINCIAS:T10 ID_PAISES:T2 Nombre:T60 ID_IDIOMAS:T2"},
    {"INGRESOS", "ID_INGRESOS:T12 ID_CLIENTES:T6 Rectificativa:B ID_INGRESOSRectificacion:T12 MotivoRectificacion:T255 ID_PRESUPUESTOS:T12"},
    {"GASTOS", "ID_GASTOS:T12 ID_PROVEEDORES:T6 FacturaProveedor:T50"},
    {"PRESUPUESTOS", "ID_PRESUPUESTOS:T12 ID_CLIENTES:T6 Traspasado:B"},
    {"INGRESOS_PROGRAMADOS",
     "ID_INGRESOS_PROGRAMADOS:T12 ID_CLIENTES:T6 DiaEmision:I Enero:B Febrero:B Marzo:B Abril:B Mayo:B Junio:B "
     "Julio:B Agosto:B Septiembre:B Octubre:B Noviembre:B Diciembre:B"},
    {"INGRESOS_DATOS", "ID_INGRESOS_DATOS:C ID_INGRESOS:T12"},
    {"GASTOS_DATOS", "ID_GASTOS_DATOS:C ID_GASTOS:T12"},
    {"PRESUPUESTOS_DATOS", "ID_PRESUPUESTOS_DATOS:C ID_PRESUPUESTOS:T12"},
    {"INGRESOS_PROGRAMADOS_DATOS", "ID_INGRESOS_PROGRAMADOS_DATOS:C ID_INGRESOS_PROGRAMADOS:T12"},
    {"INGRESOS_PLAZOS", "ID_INGRESOS_PLAZOS:C ID_INGRESOS:T12 Fecha:D Importe:F Concepto:T255"},
    {"GASTOS_PLAZOS", "ID_GASTOS_PLAZOS:C ID_GASTOS:T12"},
    {"PRESUPUESTOS_PLAZOS", "ID_PRESUPUESTOS_PLAZOS:C ID_PRESUPUESTOS:T12"},
    {"DOCUMENTOS_TIPOS", "ID_DOCUMENTOS_TIPOS:T30 DocumentoFinal:B"},
    {"DOCUMENTOS_TIPOS_IDIOMAS", "ID_DOCUMENTOS_TIPOS:T30 ID_IDIOMAS:T2 Nombre:T100"},
    {"DOCUMENTOS_ENLACES", "ID_DOCUMENTOS_TIPOS:T30 ID_DOCUMENTOS_DESTINO:T30"},
    {"CALENDARIO",
     "ID_CALENDARIO:C Comienzo:D Fin:D Asunto:T255 Ubicacion:T255 Mensaje:M Estado:I Color:I Tipo:I Opciones:I "
     "ParentID:I RecurrenciaIndex:I RecurrenciaInfo:M AvisoFecha:D AvisoMinutos:I AvisosRecursos:M ID_RECURSOS:I "
     "ActualComienzo:D ActualFin:D TareaCompletadaCampo:I TareaIndiceCampo:I TareaEnlacesCampo:M TareaEstadoCampo:I "
     "Tabla:T64 Clave:T32 Campo:T40 SyncID:T64 LastModificationTime:D IdUsuario:T20"},
};

// Maps the first letter of a type code in the tables above to the kind the schema reports.
ColumnKind kindOf(QChar c)
{
    switch (c.unicode()) {
    case 'T': return ColumnKind::Text;
    case 'M': return ColumnKind::Memo;
    case 'I': return ColumnKind::Integer;
    case 'C': return ColumnKind::Counter;
    case 'F': return ColumnKind::Float;
    case 'D': return ColumnKind::DateTime;
    case 'B': return ColumnKind::Boolean;
    case 'P': return ColumnKind::Binary;
    }
    // Any other letter gives Unknown, so a mistyped code fails the comparison unless the column
    // itself is reported as Unknown.
    return ColumnKind::Unknown;
}

qint64 cents(const QVariant& v)
{
    // Rounds to whole cents so money compares exactly. For example, 19.99 gives 1999 even if the
    // double product falls a hair short of it.
    return qint64(std::llround(v.toDouble() * 100.0));
}

// gtest builds a new SchemaStorage for each test, so each test has its own Fixture and runs
// upgradeStepByStep itself before checking anything.
class SchemaStorage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A null database means the backend is not available. The test is then reported as skipped
        // rather than failed.
        if (!m_fixture.db)
            GTEST_SKIP() << "no database (VELMORA_TEST_PG unset for PostgreSQL)";
    }
    Database& db() { return *m_fixture.db; }

    // Applies every shipped step, one row per call, as an upgrade over several program
    // versions would.
    void upgradeStepByStep()
    {
        // Steps are applied in the order builtinVersionSteps returns them, and each call gets a
        // one-element list.
        for (const VersionStep& step : builtinVersionSteps()) {
            auto r = applyUpgradeRows(db(), {step});
            ASSERT_TRUE(r.ok()) << "step " << step.id << ": " << r.error().message().toStdString();
            // Both the returned toVersion and the version read back from the database must equal
            // the step's id, so a step that does not record its version stops the loop there.
            ASSERT_EQ(r->toVersion, step.id);
            ASSERT_EQ(currentSchemaVersion(db()), step.id);
        }
    }

    QVariant scalar(const QString& sql, const QVariantMap& params = {})
    {
        auto v = db().scalar(sql, params);
        // A failed query is recorded as a non-fatal failure naming the SQL, and the test goes on.
        EXPECT_TRUE(v.ok()) << sql.toStdString() << ": " << (v.ok() ? "" : v.error().message().toStdString());
        // On failure the caller gets an invalid QVariant, so its toInt() is 0 and its toString()
        // is empty, and the caller's own check then fails as well.
        return v.ok() ? *v : QVariant();
    }

    // Holds the connection. db() dereferences its db pointer, which SetUp has already checked.
    Fixture m_fixture;
};

TEST_F(SchemaStorage, StepsApplyOneByOneAndGiveEveryTableAndColumn)
{
    upgradeStepByStep();
    const sql::SchemaInfo& schema = db().schema();
    for (const TableCase& tc : kTables) {
        // tableName resolves the literal against the schema. Comparing the result with the literal
        // catches a table that exists under another spelling.
        const QString table = schema.tableName(QString::fromLatin1(tc.table));
        ASSERT_EQ(table, QString::fromLatin1(tc.table)) << "table " << tc.table << " (exact spelling)";
        // Keyed by name so each expected column is found with one lookup.
        QHash<QString, sql::ColumnInfo> byName;
        for (const sql::ColumnInfo& c : schema.columns(table))
            byName.insert(c.name, c);
        // SkipEmptyParts keeps a doubled space, where string pieces are joined, from producing an
        // empty column spec.
        for (const QString& column : QString::fromUtf8(tc.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString name = column.section(QLatin1Char(':'), 0, 0);
            // "NIF:T20" splits into "NIF" and "T20". section(…, 1) keeps everything after the
            // first colon.
            const QString type = column.section(QLatin1Char(':'), 1);
            ASSERT_TRUE(byName.contains(name)) << tc.table << "." << name.toStdString();
            const sql::ColumnInfo& c = byName.value(name);
            EXPECT_EQ(int(c.kind), int(kindOf(type.at(0)))) << tc.table << "." << name.toStdString();
            // Only codes with a number carry a size, so "T20" compares c.size with 20 and a plain
            // "M" checks kind alone.
            if (type.size() > 1)
                EXPECT_EQ(c.size, type.mid(1).toInt()) << tc.table << "." << name.toStdString();
        }
    }
    // The document header columns shared by the four kinds, and their lines.
    for (const char* t : {"INGRESOS", "GASTOS", "PRESUPUESTOS", "INGRESOS_PROGRAMADOS"}) {
        // The header comes from table t and the lines from t plus "_DATOS", for example INGRESOS
        // and INGRESOS_DATOS.
        QHash<QString, sql::ColumnInfo> header, lines;
        for (const auto& c : schema.columns(QString::fromLatin1(t)))
            header.insert(c.name, c);
        for (const auto& c : schema.columns(QString::fromLatin1(t) + QStringLiteral("_DATOS")))
            lines.insert(c.name, c);
        // Runs one kind check over both lists, each paired with the map it must be found in.
        for (const auto& [cols, map] : {std::pair{kHeader, &header}, std::pair{kLines, &lines}})
            for (const QString& column : QString::fromLatin1(cols).split(QLatin1Char(' '))) {
                const QString name = column.section(QLatin1Char(':'), 0, 0);
                ASSERT_TRUE(map->contains(name)) << t << ": " << name.toStdString();
                EXPECT_EQ(int(map->value(name).kind), int(kindOf(column.section(QLatin1Char(':'), 1).at(0))))
                    << t << ": " << name.toStdString();
            }
    }
}

TEST_F(SchemaStorage, DocumentsHoldTheWholeNifOfTheirParty)
{
    // A party's NIF is copied into each of its documents: the document must take every
    // NIF the party may hold, also in a company made before the columns were widened.
    upgradeStepByStep();
    const sql::SchemaInfo& schema = db().schema();
    // Returns -1 when the table has no NIF column, which then fails to match partySize.
    auto sizeOf = [&](const char* table) {
        for (const sql::ColumnInfo& c : schema.columns(QString::fromLatin1(table)))
            if (c.name == QStringLiteral("NIF"))
                return c.size;
        return -1;
    };
    const int partySize = sizeOf("CLIENTES");
    // Customers and suppliers must agree, so one size serves as the reference for all four
    // document tables.
    ASSERT_EQ(partySize, sizeOf("PROVEEDORES"));
    for (const char* t : {"INGRESOS", "GASTOS", "PRESUPUESTOS", "INGRESOS_PROGRAMADOS"})
        EXPECT_EQ(sizeOf(t), partySize) << t;
    // A string of exactly partySize nines, the longest NIF a party can hold.
    const QString nif = QString(partySize, QLatin1Char('9'));
    // The NIF is bound as a parameter. Reading it back unchanged shows the column stores the full
    // width without cutting it.
    ASSERT_TRUE(db().execute(QStringLiteral("INSERT INTO INGRESOS (ID_INGRESOS, NIF) VALUES ('26FA00001', :NIF)"),
                             {{QStringLiteral("NIF"), nif}})
                    .ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT NIF FROM INGRESOS WHERE ID_INGRESOS = '26FA00001'")).toString(), nif);
    // SQLite only lengthens a text column in place; anything else is refused.
    if (db().backend() == sql::Backend::SQLite) {
        EXPECT_FALSE(db().execute(QStringLiteral("ALTER TABLE [INGRESOS] ALTER COLUMN [NIF] VARCHAR(5)")).ok());
        EXPECT_FALSE(db().execute(QStringLiteral("ALTER TABLE [INGRESOS] ALTER COLUMN [NIF] INTEGER")).ok());
        // Neither refused change may have altered the width.
        EXPECT_EQ(sizeOf("INGRESOS"), partySize);
    }
}

TEST_F(SchemaStorage, SeedDataOfANewCompany)
{
    upgradeStepByStep();
    // The seed leaves exactly one settings row, which the record checks below read.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM configuracion")).toInt(), 1);
    auto cfg = db().select(QStringLiteral("SELECT * FROM configuracion"));
    ASSERT_TRUE(cfg.ok());
    ASSERT_TRUE(cfg->next());
    const QSqlRecord r = cfg->record();
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("IVAGeneral")).toDouble(), 21.0);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("IVAReducido")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("IVASuperReducido")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("REGeneral")).toDouble(), 5.2);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("REReducido")).toDouble(), 1.4);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("RESuperReducido")).toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(r.value(QStringLiteral("IRPF")).toDouble(), 15.0);
    EXPECT_EQ(r.value(QStringLiteral("DecimalesMoneda")).toInt(), 2);
    EXPECT_EQ(r.value(QStringLiteral("DecimalesTotalMoneda")).toInt(), 2);
    EXPECT_EQ(r.value(QStringLiteral("Idioma")).toString(), QStringLiteral("Español"));
    EXPECT_EQ(r.value(QStringLiteral("Pais")).toString(), QStringLiteral("España"));
    EXPECT_EQ(r.value(QStringLiteral("EtiquetaIVA")).toString(), QStringLiteral("IVA"));
    EXPECT_EQ(r.value(QStringLiteral("EtiquetaLote")).toString(), QStringLiteral("Lote"));
    // The seed row records the schema version reached, which is the id of the last shipped step.
    EXPECT_EQ(r.value(QStringLiteral("DBVersion")).toInt(), builtinVersionSteps().last().id);
    // Yes/No columns of the seed row are never NULL.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM configuracion WHERE IVAPorDefecto = true AND ConRE = false")).toInt(), 1);

    // Spanish provinces are keyed by code within country ID 'ES', so the lookup needs both
    // columns.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PROVINCIAS WHERE ID_PAISES = 'ES'")).toInt(), 52);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre FROM PROVINCIAS WHERE ID_PROVINCIAS = '28' AND ID_PAISES = 'ES'")).toString(),
              QStringLiteral("Madrid"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PAISES")).toInt(), 249);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Nombre FROM PAISES WHERE ID_PAISES = 'ES'")).toString(), QStringLiteral("España"));
    // Uses a bound parameter, so the check for this name does not depend on how the literal is
    // quoted.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PAISES WHERE Nombre = :N"), {{QStringLiteral("N"), QStringLiteral("Costa de Marfil")}}).toInt(), 1);

    // Bank code and BIC pairs to spot-check. Two codes share one BIC, so BIC is not unique in
    // BANCOS.
    const QPair<const char*, const char*> banks[] = {
        {"0049", "BSCHESMMXXX"}, {"2100", "CAIXESBBXXX"}, {"0182", "BBVAESMMXXX"}, {"0081", "BSABESBBXXX"},
        {"0075", "BSCHESMMXXX"}, {"2038", "CAHMESMMXXX"}, {"0161", "BKTRESM1XXX"}};
    for (const auto& [code, bic] : banks)
        EXPECT_EQ(scalar(QStringLiteral("SELECT BIC FROM BANCOS WHERE ID_BANCOS = :C"), {{QStringLiteral("C"), QString::fromLatin1(code)}}).toString(),
                  QString::fromLatin1(bic)) << code;
    // Beyond the spot checks, only a lower bound is set on the size of the table.
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM BANCOS")).toInt(), 400);

    EXPECT_GE(scalar(QStringLiteral("SELECT COUNT(*) FROM FORMAS_PAGO")).toInt(), 5);
    // TEMAS holds one row per look and language, so the ES and JP counts must match.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TEMAS WHERE ID_IDIOMAS = 'ES'")).toInt(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM TEMAS WHERE ID_IDIOMAS = 'JP'")).toInt());
    // The key is the seed row's Apariencia value, which must appear in 7 rows, one per language.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TEMAS WHERE ID_TEMAS = :T"),
                     {{QStringLiteral("T"), r.value(QStringLiteral("Apariencia"))}}).toInt(), 7)
        << "the default look is offered in every language";
    // The document-type queries: origins are the non-final types.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTOS_TIPOS INNER JOIN DOCUMENTOS_TIPOS_IDIOMAS ON "
                                    "DOCUMENTOS_TIPOS.ID_DOCUMENTOS_TIPOS = DOCUMENTOS_TIPOS_IDIOMAS.ID_DOCUMENTOS_TIPOS "
                                    "WHERE DocumentoFinal = false AND ID_IDIOMAS = 'ES'")).toInt(), 2);
}

// The indexes the steps made (primary keys left out), as the catalogue names them.
QStringList indexNames(Database& db)
{
    // On PostgreSQL this lists the indexes of the current schema and drops names ending in _pkey.
    // The backslash makes LIKE treat the underscore literally.
    const QString sql = db.backend() == sql::Backend::PostgreSQL
        ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                         "AND indexname NOT LIKE '%\\_pkey' ORDER BY 1")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY 1");
    QSqlQuery q(db.connection());
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    // Both queries sort by name, and the last comparison in the index test relies on that order.
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

TEST_F(SchemaStorage, IndexNamesAreKeptWholeOrShortenedApartAndLaterStepsFindThem)
{
    upgradeStepByStep();
    const sql::Backend backend = db().backend();
    int created = 0;
    // The pattern is anchored at the start, so "CREATE SEARCH INDEX" does not match: SEARCH stands
    // where INDEX must follow.
    static const QRegularExpression createIndex(QStringLiteral("^CREATE (UNIQUE )?INDEX "));
    // Counts over every shipped step, with the SQL split the same way the upgrade splits it.
    for (const VersionStep& step : builtinVersionSteps())
        for (const QString& statement : splitUpgradeStatements(step.sql))
            created += createIndex.match(statement).hasMatch() ? 1 : 0;
    // The search indexes are made by "CREATE SEARCH INDEX", one per text column; only
    // the steps' own CREATE INDEX statements are counted here.
    const auto stepIndexes = [this] {
        QStringList names = indexNames(db());
        // Names containing _vel_trgm_ are left out, so only the results of the steps' CREATE INDEX
        // statements are compared with the count.
        names.removeIf([](const QString& name) { return name.contains(QLatin1String("_vel_trgm_")); });
        return names;
    };
    const QStringList fresh = stepIndexes();
    // Expects one stored index per counted statement. The names are printed when the count
    // differs.
    EXPECT_EQ(fresh.size(), created) << fresh.join(QLatin1Char(' ')).toStdString();

    // The longest name of the steps, too long for the server whole, and a second one
    // of the same table that shares its first 63 bytes.
    const QString table = QStringLiteral("INGRESOS_PROGRAMADOS_DATOS");
    // This name is 62 characters. With the table and an underscore in front, as in the PostgreSQL
    // recreation below, it reaches 89 bytes.
    const QString index = QStringLiteral("IX_INGRESOS_PROGRAMADOS_DATOS_ID_INGRESOS_PROGRAMADOS_Posicion");
    // The sibling is 66 characters. The table-prefixed sibling has the same first 63 bytes as the
    // table-prefixed index, so cutting both at 63 would give one name.
    const QString sibling = index + QStringLiteral("Lote");
    // The program's own name for the index must be among the names the catalogue lists.
    EXPECT_TRUE(fresh.contains(sql::storedIndexName(table, index, backend))) << "stored under the name the program gives";
    if (backend == sql::Backend::PostgreSQL) {
        // Every stored name must fit PostgreSQL's 63-byte identifier limit, counted in UTF-8
        // bytes.
        for (const QString& name : fresh)
            EXPECT_LE(name.toUtf8().size(), 63) << name.toStdString();
        // A company made while the whole name went to the server, which cut it.
        QSqlQuery q(db().connection());
        // Replaces the program's index with one named table_index in full, which the server
        // truncates to 63 bytes.
        ASSERT_TRUE(q.exec(QStringLiteral("DROP INDEX \"%1\"").arg(sql::storedIndexName(table, index, backend))));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE INDEX \"%1_%2\" ON \"%1\" (\"ID_INGRESOS_PROGRAMADOS\", \"Posicion\")")
                               .arg(table, index)));
        // Drops the cached schema so later lookups see the replaced index.
        db().invalidateSchema();
        // The server's truncated name must be what serverCutIndexName predicts.
        ASSERT_TRUE(indexNames(db()).contains(sql::serverCutIndexName(table, index)));
    }
    // A later step adds the sibling and rebuilds the first by its name, on every company alike.
    const int next = builtinVersionSteps().last().id + 1;
    // %1 is the index, %2 the table and %3 the sibling, written in the steps' bracket-quoted form.
    auto r = applyUpgradeRows(
        db(), {{next, QStringLiteral("CREATE INDEX [%3] ON [%2] ([ID_INGRESOS_PROGRAMADOS], [Posicion], [Lote]);\n"
                                     "DROP INDEX [%1] ON [%2];\n"
                                     "CREATE INDEX [%1] ON [%2] ([ID_INGRESOS_PROGRAMADOS], [Posicion]);")
                          .arg(index, table, sibling)}});
    ASSERT_TRUE(r.ok()) << r.error().message().toStdString();
    // After the step, the set must equal the fresh one plus the sibling. On PostgreSQL this holds
    // only if DROP found the truncated name and the rebuild used the stored one.
    QStringList expected = fresh;
    expected << sql::storedIndexName(table, sibling, backend);
    // Sorted to line up with the name order indexNames returns.
    expected.sort();
    EXPECT_EQ(stepIndexes().join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

bool validSpanishTaxId(const QString& nif)
{
    // The check letter is chosen by the eight-digit number modulo 23. For example, 12345678 % 23 =
    // 14, which picks 'Z'.
    static const QString letters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
    // Personal form: eight digits followed by one capital letter.
    if (QRegularExpression(QStringLiteral("^\\d{8}[A-Z]$")).match(nif).hasMatch())
        return letters.at(nif.left(8).toInt() % 23) == nif.at(8);
    // Entity form: a letter from this set, seven digits, then a digit or a letter A to J.
    if (!QRegularExpression(QStringLiteral("^[ABCDEFGHJNPQRSUVW]\\d{7}[0-9A-J]$")).match(nif).hasMatch())
        return false;
    int sum = 0;
    for (int i = 1; i <= 7; ++i) {
        const int d = nif.at(i).digitValue();
        // Digits at odd positions 1, 3, 5 and 7 are doubled and their digits added: a 7 gives 14,
        // which adds 1 + 4 = 5. Digits at even positions are added as they are.
        sum += (i % 2 == 0) ? d : (2 * d) / 10 + (2 * d) % 10;
    }
    // A sum of 23 gives (10 - 3) % 10 = 7. The outer modulo turns a sum of 30 into 0 rather than
    // 10.
    const int control = (10 - sum % 10) % 10;
    // The control may appear as a digit or a letter. Control 7 is accepted as '7' or 'G', since (7
    // + 9) % 10 = 6, and control 0 is accepted as '0' or 'J'.
    return nif.at(8) == QChar(u'0' + control) || nif.at(8) == QChar(u'A' + (control + 9) % 10);
}

bool validIban(const QString& iban)
{
    // Moves the country code and check digits to the end, as the mod-97 check requires.
    const QString moved = iban.mid(4) + iban.left(4);
    int m = 0;
    for (QChar c : moved) {
        // Letters count from 10 to 35, so 'E' is 14 and 'S' is 28. Only capital letters and digits
        // map correctly.
        const int v = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
        // Two-digit values shift the remainder by 100, as if the number were written out in full.
        // Reducing at each step keeps m below 97, so it cannot overflow.
        m = (v >= 10 ? (m * 100 + v) : (m * 10 + v)) % 97;
    }
    // Length and prefix are tested after the loop, which runs to its end for a string of any
    // length.
    return iban.size() == 24 && iban.startsWith(QStringLiteral("ES")) && m == 1;
}

TEST_F(SchemaStorage, DemoCompanyHasValidPartiesAndExactTotals)
{
    upgradeStepByStep();
    // A fixed reference day, passed to insertDemoData and used below as the upper bound for
    // document dates.
    const QDate today(2025, 3, 14);
    ASSERT_TRUE(insertDemoData(db(), today).ok());
    // A second call on a company that already has customers must fail and add nothing.
    EXPECT_FALSE(insertDemoData(db(), today).ok()) << "a company with customers is refused";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES")).toInt(), 12);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUCTOS")).toInt(), 20);

    for (const char* table : {"CLIENTES", "PROVEEDORES"}) {
        // Mid(NumeroCuenta, 5, 4) takes characters 5 to 8 of a Spanish IBAN, the bank code after
        // ES and the two check digits, and joins on it to BANCOS.
        auto q = db().select(QStringLiteral("SELECT T.ID_%1 AS Clave, T.NIF, T.NumeroCuenta, T.BIC AS PropioBIC, "
                                            "BANCOS.BIC AS BancoBIC FROM %1 T LEFT JOIN BANCOS ON "
                                            "BANCOS.ID_BANCOS = Mid(T.NumeroCuenta, 5, 4)").arg(QString::fromLatin1(table)));
        ASSERT_TRUE(q.ok()) << q.error().message().toStdString();
        int n = 0, withAccount = 0;
        while (q->next()) {
            ++n;
            const QString nif = q->value(QStringLiteral("NIF")).toString();
            const QString iban = q->value(QStringLiteral("NumeroCuenta")).toString();
            EXPECT_TRUE(validSpanishTaxId(nif)) << nif.toStdString();
            // A customer who pays cash may have no account; any account given is valid.
            if (!iban.isEmpty()) {
                ++withAccount;
                EXPECT_TRUE(validIban(iban)) << iban.toStdString();
                // The party's own BIC must equal the one listed for its IBAN's bank. The next
                // check keeps two empty values from passing as equal.
                EXPECT_EQ(q->value(QStringLiteral("PropioBIC")).toString(), q->value(QStringLiteral("BancoBIC")).toString())
                    << iban.toStdString();
                EXPECT_FALSE(q->value(QStringLiteral("BancoBIC")).toString().isEmpty()) << iban.toStdString();
            }
            // Customer keys are 3 characters long and supplier keys 4.
            EXPECT_EQ(q->value(QStringLiteral("Clave")).toString().size(),
                      QString::fromLatin1(table) == QStringLiteral("CLIENTES") ? 3 : 4);
        }
        EXPECT_GE(n, 8) << table;
        // At most one party in each table may be without an account.
        EXPECT_GE(withAccount, n - 1) << table;
    }

    // For each kind: its table, its number prefix and the least number of documents it must have.
    const struct { const char* table; const char* prefix; int atLeast; } kinds[] = {
        {"INGRESOS", "FA", 30}, {"GASTOS", "GA", 5}, {"PRESUPUESTOS", "PA", 3}, {"INGRESOS_PROGRAMADOS", "A", 1}};
    for (const auto& k : kinds) {
        const QString t = QString::fromLatin1(k.table);
        // For "25FA00001", captured(1) is "25" and captured(2) is "00001".
        const QRegularExpression number(QStringLiteral("^(\\d{2})%1(\\d{5})$").arg(QString::fromLatin1(k.prefix)));
        // Ordering by key groups documents by year and puts counters in ascending order within a
        // year, which the gap check needs.
        auto q = db().select(QStringLiteral("SELECT * FROM %1 ORDER BY ID_%1").arg(t));
        ASSERT_TRUE(q.ok());
        int n = 0;
        // Last counter seen per two-digit year. A year not seen yet yields 0, so its first
        // document must be 00001.
        QHash<QString, int> lastCounter;
        while (q->next()) {
            ++n;
            const QSqlRecord h = q->record();
            const QString key = h.value(QStringLiteral("ID_") + t).toString();
            const auto m = number.match(key);
            ASSERT_TRUE(m.hasMatch()) << key.toStdString();
            // Fecha is converted from its stored form with the DateTime kind before its year is
            // compared.
            const QDate date = Database::fromStorage(h.value(QStringLiteral("Fecha")), ColumnKind::DateTime).toDate();
            // The two-digit year in the number must equal the year of Fecha modulo 100.
            EXPECT_EQ(m.captured(1).toInt(), date.year() % 100) << key.toStdString();
            EXPECT_EQ(m.captured(2).toInt(), lastCounter.value(m.captured(1)) + 1) << "numbers run without gaps: " << key.toStdString();
            lastCounter[m.captured(1)] = m.captured(2).toInt();
            if (t != QStringLiteral("INGRESOS_PROGRAMADOS"))
                EXPECT_TRUE(date <= today && date.year() >= today.year() - 1) << key.toStdString();

            auto lines = db().select(QStringLiteral("SELECT * FROM %1_DATOS WHERE ID_%1 = :K ORDER BY Posicion").arg(t),
                                     {{QStringLiteral("K"), key}});
            ASSERT_TRUE(lines.ok());
            qint64 lineSum = 0;
            int position = 0;
            while (lines->next()) {
                // Positions must run 1, 2, 3… with no gap.
                EXPECT_EQ(lines->value(QStringLiteral("Posicion")).toInt(), ++position);
                // Quantity and discount are scaled by 100 like the price, and the line amount is
                // recomputed with the demo's own rule.
                const qint64 amount = demo::lineAmountCents(
                    std::llround(lines->value(QStringLiteral("Cantidad")).toDouble() * 100),
                    cents(lines->value(QStringLiteral("Precio"))),
                    std::llround(lines->value(QStringLiteral("Descuento")).toDouble() * 100));
                EXPECT_EQ(cents(lines->value(QStringLiteral("Importe"))), amount) << key.toStdString();
                lineSum += amount;
            }
            // Every document must have at least one line.
            EXPECT_GT(position, 0) << key.toStdString();
            qint64 bases = 0, vat = 0, re = 0;
            for (int g = 1; g <= 3; ++g) {
                const QString s = QString::number(g);
                const qint64 base = cents(h.value(QStringLiteral("BaseImponible") + s));
                bases += base;
                vat += cents(h.value(QStringLiteral("TotalIVA") + s));
                re += cents(h.value(QStringLiteral("TotalRE") + s));
                // The stored VAT must equal percentOfCents applied to the base. For example, a
                // base of 10000 cents at a 21% rate passes 10000 and 2100.
                EXPECT_EQ(cents(h.value(QStringLiteral("TotalIVA") + s)),
                          demo::percentOfCents(base, std::llround(h.value(QStringLiteral("IVA") + s).toDouble() * 100)));
            }
            // The lines minus the global discount must equal the sum of the three bases.
            EXPECT_EQ(lineSum - cents(h.value(QStringLiteral("TotalDescuento"))), bases) << key.toStdString();
            // For example, bases 10000 plus VAT 2100 plus RE 0 minus IRPF 1500 must give a TOTAL
            // of 10600.
            EXPECT_EQ(bases + vat + re - cents(h.value(QStringLiteral("TotalIRPF"))), cents(h.value(QStringLiteral("TOTAL"))))
                << key.toStdString();
        }
        EXPECT_GE(n, k.atLeast) << k.table;
    }
    // Exactly one invoice refers to a quote marked as transferred.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE ID_PRESUPUESTOS IN "
                                    "(SELECT ID_PRESUPUESTOS FROM PRESUPUESTOS WHERE Traspasado = true)")).toInt(), 1);
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS WHERE TotalRE1 > 0")).toInt(), 0) << "some customer pays RE";
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM GASTOS WHERE TotalIRPF > 0")).toInt(), 0);
}

} // namespace
