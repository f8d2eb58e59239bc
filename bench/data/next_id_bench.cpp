// Next key and next invoice number on a company with 1,000,000 sales invoices.
//
// INGRESOS holds ten years (17..26) of 100,000 invoices each over the series A, AB,
// B, F and R, so "26A%" also matches the keys of series AB and the current year's keys
// are not alone at the top of the table. Each figure is the time of one call,
// statements through the Access-dialect layer included. The two-statement scan is the
// plain MAX(LEN()) then MAX() over the matching keys; its counter "scan_vs_quick"
// is how many times slower it is than the quick search for the same answer.

#include "data/database.h"
#include "data/numbering/invoicing_id.h"
#include "data/numbering/key_search.h"
#include "data/numbering/next_database_id.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace velmora;

namespace {

constexpr int kInvoices = 1000000;
const QDate kToday(2026, 6, 30);

struct Company {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

void die(const QString& what)
{
    std::fprintf(stderr, "next_id_bench: %s\n", qPrintable(what));
    std::exit(1);
}

Company& company()
{
    static Company* c = [] {
        auto* c = new Company;
        const QString file = c->dir.filePath(QStringLiteral("DB.mdb"));
        QFile(file).open(QIODevice::WriteOnly);
        Result<std::unique_ptr<Database>> db = Database::open(ConnectionSettings::sqliteFile(file));
        if (!db)
            die(db.error().message());
        c->db = std::move(db.value());
        Database& d = *c->db;
        if (!d.execute(QStringLiteral("CREATE TABLE INGRESOS (ID_INGRESOS VARCHAR(32), ID_CLIENTES VARCHAR(32), "
                                      "Fecha DATETIME, TOTAL FLOAT, PRIMARY KEY (ID_INGRESOS))")))
            die(QStringLiteral("CREATE TABLE failed"));
        // Per year: A 40,000, AB 5,000, B 20,000, F 30,000, R 5,000.
        QSqlQuery q(d.connection());
        const bool filled = q.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1 - 1) "
            "INSERT INTO INGRESOS (ID_INGRESOS, ID_CLIENTES, Fecha, TOTAL) "
            "SELECT printf('%02d', 17 + i / 100000) || "
            "  CASE WHEN i % 100000 < 40000 THEN 'A' || printf('%05d', i % 100000 + 1) "
            "       WHEN i % 100000 < 45000 THEN 'AB' || printf('%05d', i % 100000 - 39999) "
            "       WHEN i % 100000 < 65000 THEN 'B' || printf('%05d', i % 100000 - 44999) "
            "       WHEN i % 100000 < 95000 THEN 'F' || printf('%05d', i % 100000 - 64999) "
            "       ELSE 'R' || printf('%05d', i % 100000 - 94999) END, "
            "  printf('%06d', i % 3000), '2020-01-01 00:00:00', (i % 997) * 1.5 FROM n").arg(kInvoices));
        if (!filled)
            die(Database::errorText(q));
        Status indexed = ensureKeyLengthIndex(d, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"));
        if (!indexed)
            die(indexed.error().message());
        return c;
    }();
    return *c;
}

template <class F>
void run(benchmark::State& state, F call)
{
    for (auto _ : state) {
        Result<QString> r = call(*company().db);
        if (!r) {
            state.SkipWithError(qPrintable(r.error().message()));
            break;
        }
        benchmark::DoNotOptimize(r.value());
    }
}

void BM_GetInvoicingID_SeriesF(benchmark::State& state)
{
    run(state, [](Database& db) {
        return GetInvoicingID(db, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"), QStringLiteral("F"), kToday);
    });
}

void BM_GetInvoicingID_SeriesA_BesideAB(benchmark::State& state)
{
    run(state, [](Database& db) {
        return GetInvoicingID(db, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"), QStringLiteral("A"), kToday);
    });
}

void BM_GetInvoicingID_NewYear(benchmark::State& state)
{
    run(state, [](Database& db) {
        return GetInvoicingID(db, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"), QStringLiteral("F"),
                              QDate(2027, 1, 1));
    });
}

void BM_qGetNextDataBaseId_Prefix(benchmark::State& state)
{
    run(state, [](Database& db) {
        return qGetNextDataBaseId(db, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"), QStringLiteral("26F%"));
    });
}

void BM_qGetNextDataBaseId_WholeTable(benchmark::State& state)
{
    run(state, [](Database& db) {
        return qGetNextDataBaseId(db, QStringLiteral("INGRESOS"), QStringLiteral("ID_INGRESOS"));
    });
}

double secondsPerCall(int calls, const std::function<Result<QString>()>& f)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < calls; ++i)
        if (!f())
            die(QStringLiteral("call failed"));
    return double(t.nsecsElapsed()) / 1e9 / calls;
}

// The plain scan profits from the key-length index too (SQLite reads the smaller
// index instead of the table), so it is timed both with the index and, as a program
// without the quick search would run it, without.
void twoStatementScan(benchmark::State& state, bool withIndex)
{
    Database& db = *company().db;
    const QString t = QStringLiteral("INGRESOS"), f = QStringLiteral("ID_INGRESOS"), p = QStringLiteral("26F%");
    const double quick = secondsPerCall(300, [&] { return qGetNextDataBaseId(db, t, f, p); });
    QSqlQuery q(db.connection());
    if (!withIndex && !q.exec(QStringLiteral("DROP INDEX \"vlen_INGRESOS_ID_INGRESOS\"")))
        die(Database::errorText(q));
    run(state, [&](Database& d) { return qGetNextDataBaseIdByScan(d, t, f, p); });
    const double scan = secondsPerCall(3, [&] { return qGetNextDataBaseIdByScan(db, t, f, p); });
    state.counters["scan_vs_quick"] = scan / quick;
    if (!withIndex && !q.exec(QStringLiteral("CREATE INDEX \"vlen_INGRESOS_ID_INGRESOS\" "
                                             "ON \"INGRESOS\" (LENGTH(\"ID_INGRESOS\"), \"ID_INGRESOS\")")))
        die(Database::errorText(q));
}

void BM_TwoStatementScan_WithKeyLengthIndex(benchmark::State& state) { twoStatementScan(state, true); }
void BM_TwoStatementScan_WithoutIndex(benchmark::State& state) { twoStatementScan(state, false); }

} // namespace

BENCHMARK(BM_GetInvoicingID_SeriesF)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetInvoicingID_SeriesA_BesideAB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetInvoicingID_NewYear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_qGetNextDataBaseId_Prefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_qGetNextDataBaseId_WholeTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoStatementScan_WithKeyLengthIndex)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TwoStatementScan_WithoutIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    company(); // build the million invoices before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
