// The quick search over 1,000,000 customers, through the trigram index and, in the same
// run, through the literal LIKE scan of a copy of the table without one, on SQLite and
// (with VELMORA_TEST_PG set) on PostgreSQL. Also what the index costs when inserting
// 100,000 customers. Prints the times and the ratios; asserts nothing.
//
//   VELMORA_BENCH_ROWS=200000 search_bench     (fewer rows for a quick look)

#include "data/database.h"
#include "data/search_index.h"
#include "forms/search_query.h"
#include "forms/server_mode_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velmora;
using namespace velmora::forms;

namespace {

const char* const kFirst[] = {"José", "María", "Antonio", "Carmen", "Manuel", "Ana", "Francisco", "Isabel", "David",
                              "Laura", "Juan", "Cristina", "Javier", "Marta", "Pedro", "Lucía", "Íñigo", "Nuria"};
const char* const kLast[] = {"García", "Fernández", "González", "Rodríguez", "López", "Martínez", "Sánchez", "Pérez",
                             "Gómez", "Martín", "Jiménez", "Ruiz", "Hernández", "Díaz", "Moreno", "Muñoz", "Álvarez",
                             "Romero", "Alonso", "Gutiérrez", "Navarro", "Torres", "Domínguez", "Vázquez", "Ramos",
                             "Gil", "Ramírez", "Serrano", "Blanco", "Molina", "Morales", "Suárez", "Ortega", "Delgado",
                             "Castro", "Ortiz", "Rubio", "Marín", "Sanz", "Núñez", "Iglesias", "Medina", "Garrido",
                             "Cortés", "Castillo", "Santos", "Lozano", "Guerrero", "Cano", "Prieto", "Méndez", "Cruz",
                             "Calvo", "Gallego", "Vidal", "León", "Márquez", "Herrera", "Peña", "Flores", "Cabrera",
                             "Campos", "Vega", "Fuentes", "Carrasco", "Diez", "Caballero", "Reyes", "Nieto", "Aguilar",
                             "Pascual", "Santana", "Herrero", "Lorenzo", "Montero", "Hidalgo", "Giménez", "Ibáñez",
                             "Ferrer", "Durán", "Santiago", "Benítez", "Mora", "Vicente", "Vargas", "Arias", "Carmona",
                             "Crespo", "Román", "Pastor", "Soto", "Sáez", "Velasco", "Moya", "Soler", "Parra", "Esteban",
                             "Bravo", "Gallardo", "Rojas", "Ortuño"};
const char* const kTowns[] = {"Madrid", "Barcelona", "Valencia", "Sevilla", "Zaragoza", "Málaga", "Murcia", "Palma",
                              "Bilbao", "Alicante", "Córdoba", "Valladolid", "A Coruña", "Logroño", "Cáceres", "Jaén"};
const char* const kTrades[] = {"Construcciones", "Talleres", "Distribuciones", "Asesores", "Transportes", "Hostelería",
                               "Reformas", "Suministros", "Consultores", "Electricidad"};

// Rows added to each table when timing the inserts, on top of the rows the searches run over.
constexpr int kInsertRows = 100'000;

int rowsWanted()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so any
    // value that is not positive falls back to a million rows.
    const int n = qEnvironmentVariableIntValue("VELMORA_BENCH_ROWS");
    return n > 0 ? n : 1'000'000;
}

// Builds the eight text columns of customer i in the column order of kCreate (ID, Nombre,
// NombreComercial, NIF, Direccion, Ciudad, Telefono, Email), deterministically from i, so every
// run and both tables get the same rows.
QStringList customerValues(int i)
{
    // Multiplying by the constant wraps modulo 2^32 and spreads consecutive i over all bits; each
    // column then picks from its table with a different shift of h, so the name parts vary
    // independently.
    const quint32 h = quint32(i) * 2654435761u;
    const QString first = QString::fromUtf8(kFirst[h % std::size(kFirst)]);
    const QString last1 = QString::fromUtf8(kLast[(h >> 5) % std::size(kLast)]);
    const QString last2 = QString::fromUtf8(kLast[(h >> 13) % std::size(kLast)]);
    const QString trade = QString::fromUtf8(kTrades[(h >> 3) % std::size(kTrades)]);
    // Trace for i = 0: h = 0, so every pick is element 0 of its table, the ID is "0000001",
    // NombreComercial is filled because 0 % 3 == 0, the NIF is "00000000A" and the phone
    // "600000000"; for the two thirds of rows where h % 3 != 0 NombreComercial is empty.
    return {QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0')),
            first + QLatin1Char(' ') + last1 + QLatin1Char(' ') + last2,
            (h % 3 == 0) ? trade + QLatin1Char(' ') + last1 + QStringLiteral(" S.L.") : QString(),
            QStringLiteral("%1%2").arg(h % 100000000, 8, 10, QLatin1Char('0')).arg(QChar('A' + h % 23)),
            QStringLiteral("Calle %1 %2, %3").arg(QString::fromUtf8(kLast[(h >> 9) % std::size(kLast)])).arg(h % 300).arg(i % 90),
            QString::fromUtf8(kTowns[(h >> 7) % std::size(kTowns)]),
            QStringLiteral("6%1").arg(h % 100000000, 8, 10, QLatin1Char('0')),
            QStringLiteral("c%1@example.com").arg(i)};
}

const QString kCreate = QStringLiteral(
    "CREATE TABLE %1 (ID_CLIENTES VARCHAR(7) NOT NULL, Nombre VARCHAR(50), NombreComercial VARCHAR(50), "
    "NIF VARCHAR(20), Direccion VARCHAR(100), Ciudad VARCHAR(100), Telefono VARCHAR(25), Email VARCHAR(60), "
    "Descuento FLOAT, ConRE BIT, PRIMARY KEY (ID_CLIENTES))");

double insertRows(Database& db, const QString& table, int first, int count)
{
    QElapsedTimer t;
    t.start();
    Transaction tx = db.transaction();
    QSqlQuery q(db.connection());
    // The name is quoted only on PostgreSQL; SQLite gets it bare.
    const QString name = db.backend() == sql::Backend::PostgreSQL ? QLatin1Char('"') + table + QLatin1Char('"') : table;
    q.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(name));
    for (int i = first; i < first + count; ++i) {
        for (const QString& v : customerValues(i))
            q.addBindValue(v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v));
        // The last two placeholders are Descuento (0 to 19) and ConRE (0 or 1), making the ten
        // columns of kCreate.
        q.addBindValue(double(i % 20));
        q.addBindValue(i % 2);
        if (!q.exec())
            qFatal("insert failed: %s", qPrintable(Database::errorText(q)));
    }
    if (!tx.commit().ok())
        qFatal("commit failed");
    // Milliseconds, from the nanosecond timer, covering the prepare, every insert and the commit.
    return t.nsecsElapsed() / 1e6;
}

int tableRows(Database& db, const QString& table)
{
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    // -1 when the count fails, for example when the table does not exist yet; it never equals a
    // positive row count, so prepare then rebuilds.
    return n ? n->toInt() : -1;
}

// The two tables of the run: CLIENTES with its index, CLIENTES_SCAN the same rows without.
void prepare(Database& db, int rows)
{
    // The tables are reused only when both already hold exactly `rows` rows and the index is
    // current; otherwise everything is dropped and rebuilt.
    if (tableRows(db, QStringLiteral("CLIENTES")) == rows && tableRows(db, QStringLiteral("CLIENTES_SCAN")) == rows
        && searchIndexIsCurrent(db, QStringLiteral("CLIENTES")))
        return;
    (void)db.execute(QStringLiteral("DROP TABLE CLIENTES"));
    (void)db.execute(QStringLiteral("DROP TABLE CLIENTES_SCAN"));
    // The drop results are ignored because the tables may not exist yet, but a failed create stops
    // the run.
    for (const char* t : {"CLIENTES", "CLIENTES_SCAN"})
        if (auto r = db.execute(kCreate.arg(QLatin1String(t))); !r)
            qFatal("%s", qPrintable(r.error().message()));
    QElapsedTimer t;
    t.start();
    // Only the scan table is filled row by row; CLIENTES is then copied from it, so both hold
    // identical rows and the search results can be compared.
    insertRows(db, QStringLiteral("CLIENTES_SCAN"), 0, rows);
    if (auto r = db.execute(QStringLiteral("INSERT INTO CLIENTES SELECT * FROM CLIENTES_SCAN")); !r)
        qFatal("%s", qPrintable(r.error().message()));
    std::printf("  %d rows made in %.1f s\n", rows, t.elapsed() / 1000.0);
    t.restart();
    // The index is built after the copy, so the time printed next is the cost of indexing existing
    // rows.
    if (Status s = createSearchIndex(db, QStringLiteral("CLIENTES")); !s)
        qFatal("%s", qPrintable(s.error().message()));
    // ANALYZE gives the PostgreSQL planner statistics on the freshly filled tables and index.
    if (db.backend() == sql::Backend::PostgreSQL)
        (void)db.execute(QStringLiteral("ANALYZE"));
    std::printf("  index made from the existing rows in %.1f s\n", t.elapsed() / 1000.0);
}

// What the user waits for after the pause in typing: the search SQL built, the list
// reopened on it (its count) and the first screen of rows read.
double quickSearch(Database& db, const QString& table, const QString& text, int* matches)
{
    // A first open on the plain table only serves to learn each column's field class for the
    // search columns.
    ServerModeSource s(&db);
    s.setSQL(QStringLiteral("SELECT * FROM ") + table);
    s.setKeyFieldNames(QStringLiteral("ID_CLIENTES"));
    if (!s.open().ok())
        qFatal("open failed");
    QList<SearchColumn> columns;
    // Descuento is the only numeric column searched; the others are text.
    for (const char* f : {"ID_CLIENTES", "Nombre", "NombreComercial", "NIF", "Ciudad", "Email", "Telefono", "Descuento"})
        columns.append({QLatin1String(f), s.fieldClass(QLatin1String(f))});
    std::vector<double> runs;
    // Three timed runs, and the middle one after sorting is returned, so one slow or fast outlier
    // does not set the figure.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        // Close before setSQL, so the reopen below is the same reopen the list does after each
        // search.
        s.close();
        s.setSQL(buildSearchSql(QStringLiteral("SELECT * FROM ") + table, text, columns, {}));
        if (!s.open().ok())
            qFatal("search failed");
        // Reading column 1 of at most 40 rows stands for the first screen of the list.
        for (int r = 0; r < 40 && r < s.rowCount(); ++r)
            (void)s.value(r, 1);
        runs.push_back(t.nsecsElapsed() / 1e6);
        *matches = s.rowCount();
    }
    std::sort(runs.begin(), runs.end());
    return runs[1];
}

void run(Database& db, const char* backend)
{
    const int rows = rowsWanted();
    std::printf("%s, %d customers\n", backend, rows);
    prepare(db, rows);
    std::printf("  %-12s %10s %10s %9s %8s\n", "text", "index ms", "scan ms", "ratio", "matches");
    // Each text is searched first through CLIENTES and then through CLIENTES_SCAN, so both sides
    // run on the same data and connection.
    for (const char* text : {"ortuño", "garcía ló", "Peña", "Logroño", "12345", "c123456@", "mar", "zz"}) {
        int viaIndex = 0, viaScan = 0;
        const QString t = QString::fromUtf8(text);
        const double a = quickSearch(db, QStringLiteral("CLIENTES"), t, &viaIndex);
        const double b = quickSearch(db, QStringLiteral("CLIENTES_SCAN"), t, &viaScan);
        // The ratio is scan time over index time, with the divisor held at 0.001 ms at least to
        // avoid division by zero; the match counts of the two paths are compared and flagged when
        // they differ.
        std::printf("  %-12s %10.1f %10.1f %8.1fx %8d%s\n", text, a, b, b / std::max(a, 0.001), viaIndex,
                    viaIndex == viaScan ? "" : "  DIFFERENT FROM THE SCAN");
    }
    // Inserting: 100,000 new customers into each table, one transaction each.
    const double withIndex = insertRows(db, QStringLiteral("CLIENTES"), rows, kInsertRows);
    // New IDs start at rows + 1, after the existing ones, so neither insert collides with the
    // primary key.
    const double without = insertRows(db, QStringLiteral("CLIENTES_SCAN"), rows, kInsertRows);
    std::printf("  insert %d: with index %.0f ms, without %.0f ms, ratio %.2fx\n", kInsertRows, withIndex, without,
                withIndex / std::max(without, 0.001));
    (void)db.execute(QStringLiteral("DELETE FROM CLIENTES WHERE ID_CLIENTES > '%1'").arg(rows, 7, 10, QLatin1Char('0')));
    (void)db.execute(QStringLiteral("DELETE FROM CLIENTES_SCAN WHERE ID_CLIENTES > '%1'").arg(rows, 7, 10, QLatin1Char('0')));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir().mkpath(QStringLiteral(VELMORA_BENCH_DATA));
    {
        // One database file per row count, so runs with different VELMORA_BENCH_ROWS values each
        // keep their own tables.
        const QString path = QStringLiteral(VELMORA_BENCH_DATA "/search_%1.db").arg(rowsWanted());
        if (!QFile::exists(path))
            QFile(path).open(QIODevice::WriteOnly);
        auto db = Database::open(ConnectionSettings::sqliteFile(path));
        if (!db)
            qFatal("cannot open %s", qPrintable(path));
        run(**db, "SQLite");
    }
    const QString pg = qEnvironmentVariable("VELMORA_TEST_PG");
    if (!pg.isEmpty()) {
        auto settings = ConnectionSettings::parse(pg, QDir::currentPath());
        if (!settings)
            qFatal("VELMORA_TEST_PG: %s", qPrintable(settings.error().message()));
        auto db = Database::open(*settings);
        if (!db)
            qFatal("%s", qPrintable(db.error().message()));
        // A schema of its own, kept between runs (making a million rows takes a while).
        QSqlQuery q((*db)->connection());
        // The schema name carries the row count, for the same reason as the SQLite file name.
        const QString schema = QStringLiteral("bench_search_%1").arg(rowsWanted());
        q.exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
        // With the schema first on the search path, the unqualified table names in run() resolve
        // to it.
        q.exec(QStringLiteral("SET search_path TO %1, public").arg(schema));
        (*db)->invalidateSchema();
        run(**db, "PostgreSQL");
    }
    return 0;
}
