// The list grid's source over 1,000,000 customers in SQLite: first rows after opening,
// a jump to the last row, re-sorting by an unindexed text column (the first time
// includes making its index), memory growth against an empty list, and a quick search.

#include "data/database.h"
#include "forms/search_query.h"
#include "forms/server_mode_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <memory>

using namespace velmora;
using namespace velmora::forms;

namespace {

constexpr int kRows = 1'000'000;
const QString kSql = QStringLiteral("SELECT * FROM CLIENTES");

// Reads the VmRSS line of /proc/self/status, given in kB, and divides by 1024: 204800 kB gives
// 200.0 MB; returns 0 when the file cannot be opened or has no such line.
double residentMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Opens the kept file grid_million.db, and rebuilds CLIENTES only when its row count is not kRows.
Database& db()
{
    static std::unique_ptr<Database> instance = [] {
        QDir().mkpath(QStringLiteral(VELMORA_BENCH_DATA));
        const QString path = QStringLiteral(VELMORA_BENCH_DATA "/grid_million.db");
        // An empty file is created first when none exists, the same as in the other benchmarks
        // before Database::open.
        const bool fresh = !QFile::exists(path);
        if (fresh)
            QFile(path).open(QIODevice::WriteOnly);
        auto opened = Database::open(ConnectionSettings::sqliteFile(path));
        if (!opened)
            qFatal("cannot open %s", qPrintable(path));
        std::unique_ptr<Database> d = std::move(opened.value());
        auto count = d->scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTES"));
        // A failed count also rebuilds; the DROP result is ignored because a new file has no table
        // yet.
        if (!count || count->toInt() != kRows) {
            (void)d->execute(QStringLiteral("DROP TABLE CLIENTES"));
            auto made = d->execute(QStringLiteral(
                "CREATE TABLE CLIENTES (ID_CLIENTES VARCHAR(10), Nombre VARCHAR(50), NombreComercial VARCHAR(50), "
                "NIF VARCHAR(20), Direccion VARCHAR(100), Ciudad VARCHAR(100), Telefono VARCHAR(25), "
                "Email VARCHAR(60), Descuento FLOAT, ConRE YESNO, PRIMARY KEY (ID_CLIENTES))"));
            if (!made)
                qFatal("%s", qPrintable(made.error().message()));
            // Generated in one transaction with one prepared statement: seconds, not minutes.
            Transaction tx = d->transaction();
            QSqlQuery q(d->connection());
            q.prepare(QStringLiteral("INSERT INTO CLIENTES VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            static const char* towns[] = {"Madrid", "Barcelona", "Valencia", "Sevilla", "Zaragoza", "Málaga",
                                          "Murcia", "Palma", "Bilbao", "Alicante", "Córdoba", "Valladolid"};
            for (int i = 0; i < kRows; ++i) {
                // quint32 multiplication wraps, so the derived fields vary from row to row but are
                // the same on every rebuild.
                const quint32 h = quint32(i) * 2654435761u;
                // Seven digits: i = 0 gives 0000001, and the last row gives 1000000.
                q.addBindValue(QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0')));
                // Appending i keeps every name different even when h % 50,000 repeats.
                q.addBindValue(QStringLiteral("Cliente %1 %2").arg(h % 50000).arg(i));
                q.addBindValue(QStringLiteral("Comercial %1").arg(h % 9973));
                q.addBindValue(QStringLiteral("%1X").arg(h % 100000000, 8, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("Calle %1, %2").arg(h % 300).arg(i % 90));
                // Town plus h % 211 gives at most 12 × 211 = 2,532 distinct Ciudad values, the
                // column the re-sort benchmarks use.
                q.addBindValue(QString::fromUtf8(towns[h % 12]) + QStringLiteral(" %1").arg(h % 211));
                q.addBindValue(QStringLiteral("9%1").arg(h % 100000000, 8, 10, QLatin1Char('0')));
                q.addBindValue(QStringLiteral("c%1@example.com").arg(i));
                q.addBindValue(double(h % 20));
                q.addBindValue(int(h % 2));
                if (!q.exec())
                    qFatal("insert failed");
            }
            // A failed commit ends the program, so a half-built table is never measured.
            if (!tx.commit().ok())
                qFatal("commit failed");
            d->invalidateSchema();
        }
        return d;
    }();
    return *instance;
}

// No sort order is set here, unlike the invoice list.
void openList(ServerModeSource& s)
{
    s.setDatabase(&db());
    s.setSQL(kSql);
    s.setKeyFieldNames(QStringLiteral("ID_CLIENTES"));
    if (!s.open().ok())
        qFatal("open failed");
}

// A screen of rows: what the grid asks for after opening.
void readScreen(const ServerModeSource& s, int first)
{
    for (int r = first; r < first + 40 && r < s.rowCount(); ++r)
        benchmark::DoNotOptimize(s.value(r, 1));
}

// A new source each iteration, so opening is part of the time.
void BM_FirstRowsAfterOpen(benchmark::State& state)
{
    db();
    for (auto _ : state) {
        ServerModeSource s;
        openList(s);
        readScreen(s, 0);
    }
}
BENCHMARK(BM_FirstRowsAfterOpen)->Unit(benchmark::kMillisecond);

void BM_JumpToLastRow(benchmark::State& state)
{
    db();
    for (auto _ : state) {
        // Only the jump to the last 40 rows is timed.
        state.PauseTiming();
        auto s = std::make_unique<ServerModeSource>();
        openList(*s);
        readScreen(*s, 0);
        state.ResumeTiming();
        readScreen(*s, s->rowCount() - 40);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JumpToLastRow)->Unit(benchmark::kMillisecond);

void BM_ResortByTextColumn_First(benchmark::State& state)
{
    db();
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the index before each iteration so every timed re-sort has to build it again.
        QSqlQuery(db().connection()).exec(QStringLiteral("DROP INDEX IF EXISTS \"vel_sort_clientes_ciudad\""));
        auto s = std::make_unique<ServerModeSource>();
        openList(*s);
        readScreen(*s, 0);
        state.ResumeTiming();
        (void)s->setSortOrder({{QStringLiteral("Ciudad"), Qt::AscendingOrder}});
        readScreen(*s, 0);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResortByTextColumn_First)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResortByTextColumn_Again(benchmark::State& state)
{
    db();
    {
        // Sorting once in a throwaway source builds the index before timing starts.
        ServerModeSource warm;
        openList(warm);
        (void)warm.setSortOrder({{QStringLiteral("Ciudad"), Qt::AscendingOrder}});
    }
    ServerModeSource s;
    openList(s);
    readScreen(s, 0);
    // The direction flips each iteration, so each call changes the order.
    bool up = true;
    for (auto _ : state) {
        (void)s.setSortOrder({{QStringLiteral("Ciudad"), up ? Qt::DescendingOrder : Qt::AscendingOrder}});
        readScreen(s, 0);
        up = !up;
    }
}
BENCHMARK(BM_ResortByTextColumn_Again)->Unit(benchmark::kMillisecond);

void BM_MemoryGrowthWhileScrolling(benchmark::State& state)
{
    db();
    for (auto _ : state) {
        // An empty list on the same table is opened first, so the baseline reading already
        // includes what opening a source costs.
        ServerModeSource empty;
        empty.setDatabase(&db());
        // WHERE 1 = 0 matches no row, so this source has nothing to scroll.
        empty.setSQL(kSql + QStringLiteral(" WHERE 1 = 0"));
        empty.setKeyFieldNames(QStringLiteral("ID_CLIENTES"));
        (void)empty.open();
        const double before = residentMB();
        ServerModeSource s;
        openList(s);
        // Scroll through 20,000 rows, jump to the end and into the middle.
        for (int r = 0; r < 20000; r += 40)
            readScreen(s, r);
        readScreen(s, s.rowCount() - 40);
        readScreen(s, s.rowCount() / 2);
        // Where /proc is missing both readings are 0, and so is the growth.
        state.counters["rss_growth_MB"] = residentMB() - before;
    }
}
BENCHMARK(BM_MemoryGrowthWhileScrolling)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QuickSearch(benchmark::State& state)
{
    db();
    ServerModeSource s;
    openList(s);
    QList<SearchColumn> columns;
    // Seven columns, each with the field class the opened source reports, so the source must be
    // open before this loop runs.
    for (const QString& f : {QStringLiteral("ID_CLIENTES"), QStringLiteral("Nombre"), QStringLiteral("NombreComercial"),
                             QStringLiteral("NIF"), QStringLiteral("Ciudad"), QStringLiteral("Email"),
                             QStringLiteral("Descuento")})
        columns.append({f, s.fieldClass(f)});
    for (auto _ : state) {
        // Closed before the SQL is replaced, then opened again with the search query.
        s.close();
        s.setSQL(buildSearchSql(kSql, QStringLiteral("12345 9"), columns, {}));
        if (!s.open().ok())
            qFatal("search failed");
        readScreen(s, 0);
        // Number of rows the search returned, checked again on each iteration.
        state.counters["matches"] = s.rowCount();
    }
}
BENCHMARK(BM_QuickSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
