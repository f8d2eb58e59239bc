// The sales invoice list's grid source over 1,000,000 invoices in an SQLite company with
// the program's own schema: the query, key and initial order the list window gives its
// grid (number, then date, both descending). Measures the first rows after opening, a
// jump to the last row, and re-sorting by the customer's name (the first time includes
// making its index) and by date. The company is generated once and kept in the build
// folder (bench-data/) between runs.

#include "data/data_module.h"
#include "data/schema/builtin_steps.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"
#include "documents/document_session.h"
#include "forms/record_list_controller.h"
#include "forms/server_mode_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <memory>

using namespace velmora;
using namespace velmora::forms;

namespace {

// Company compares COUNT(*) with this; any other count, such as a file left half-filled by a
// stopped run, refills the table.
constexpr int kInvoices = 1'000'000;
// Ten years of two series: 50,000 invoices in each prefix.
constexpr int kPerPrefix = 50'000;

void check(const Status& s)
{
    if (!s)
        qFatal("%s", qPrintable(s.error().message()));
}

// Holds the SQL, key fields and initial order taken from a sales DocumentSession, so the
// benchmarks drive the grid source just as the list window does.
struct Company {
    DataModuleMain dm;
    QString sql;
    QString keys;
    QList<SortSpec> initialOrder;

    Company()
    {
        // VELMORA_BENCH_DATA is joined to the literal at compile time; unlike a temporary folder,
        // this folder survives between runs, so the million rows are built only once.
        const QString folder = QStringLiteral(VELMORA_BENCH_DATA "/invoice_list");
        QDir().mkpath(folder);
        dm.sPath = folder;
        check(ensureDatabaseFile(folder + QStringLiteral("/DB.mdb")));
        check(dm.openConnection(QStringLiteral("Data Source=DB.mdb")));
        if (auto up = applyUpgradeRows(*dm.connection(), builtinVersionSteps()); !up)
            qFatal("%s", qPrintable(up.error().message()));
        Database& db = *dm.connection();
        // A failed count, such as on a file without data, also leads to fill.
        auto count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM INGRESOS"));
        if (!count || count->toInt() != kInvoices)
            fill(db);

        // What the sales invoice list hands its grid.
        documents::DocumentSession session(dm, documents::DocumentKind::Sale);
        sql = session.list().sSQL;
        keys = session.list().sClave;
        // Key descending first, then Fecha descending as a second level.
        initialOrder = {{keys, Qt::DescendingOrder}, {QStringLiteral("Fecha"), Qt::DescendingOrder}};
    }

    static void fill(Database& db)
    {
        // Clears any partial contents first, so the table ends with exactly kInvoices rows.
        if (auto r = db.execute(QStringLiteral("DELETE FROM INGRESOS")); !r)
            qFatal("%s", qPrintable(r.error().message()));
        // One transaction and one prepared statement: seconds, not minutes.
        Transaction tx = db.transaction();
        QSqlQuery q(db.connection());
        q.prepare(QStringLiteral(
            "INSERT INTO INGRESOS (ID_INGRESOS, Fecha, ID_CLIENTES, Nombre, NIF, Direccion, Ciudad, Pagado, "
            "Observaciones, BaseImponible1, IVA1, TotalIVA1, TOTAL, Rectificativa, ConRE, ConIRPF, SinIVA) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)"));
        static const char* towns[] = {"Madrid", "Barcelona", "Valencia", "Sevilla", "Zaragoza", "Málaga"};
        for (int i = 0; i < kInvoices; ++i) {
            // quint32 multiplication wraps, scattering consecutive i into h; every field derived
            // from it varies from row to row yet comes out the same on each build.
            const quint32 h = quint32(i) * 2654435761u;
            const int prefix = i / kPerPrefix;  // 0..19
            // Prefixes 0 and 1 fall in 2007, and 18 and 19 in 2016.
            const int year = 2007 + prefix / 2;
            // Spreads each prefix over one year: i % 50,000 = 25,000 gives 25,000 × 365 / 50,000 =
            // 182 days, July 2.
            const QDate date = QDate(year, 1, 1).addDays((i % kPerPrefix) * 365 / kPerPrefix);
            const double base = double(h % 100000) / 100.0;
            // Year, F, then A or B by the parity of prefix and a five-digit number: i = 75,000
            // gives 07FB25001.
            q.addBindValue(QStringLiteral("%1F%2%3")
                               .arg(year % 100, 2, 10, QLatin1Char('0'))
                               .arg(prefix % 2 ? QLatin1Char('B') : QLatin1Char('A'))
                               .arg(i % kPerPrefix + 1, 5, 10, QLatin1Char('0')));
            q.addBindValue(date.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
            // Customer codes run 00001 to 20000, padded to five digits.
            q.addBindValue(QStringLiteral("%1").arg(h % 20000 + 1, 5, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Cliente %1").arg(h % 20000));
            q.addBindValue(QStringLiteral("%1X").arg(h % 100000000, 8, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("Calle %1, %2").arg(h % 300).arg(i % 90));
            q.addBindValue(QString::fromUtf8(towns[h % 6]));
            // Pagado is 1 for about one row in three.
            q.addBindValue(int(h % 3 == 0));
            // Roughly one row in seven gets an Observaciones text; the rest bind an empty QString.
            q.addBindValue(h % 7 == 0 ? QStringLiteral("Pedido %1").arg(h % 1000) : QString());
            // Base from 0.00 to 999.99, with VAT at 21% and a total of base × 1.21.
            q.addBindValue(base);
            q.addBindValue(21.0);
            q.addBindValue(base * 0.21);
            q.addBindValue(base * 1.21);
            if (!q.exec())
                qFatal("insert failed");
        }
        check(tx.commit());
        db.invalidateSchema();
    }
};

Company& company()
{
    static Company instance;
    return instance;
}

// Database, SQL and key fields are set, then the sort order, and only then does open run; a
// failure in either of the last two ends the program.
void openList(ServerModeSource& s)
{
    Company& c = company();
    s.setDatabase(c.dm.connection());
    s.setSQL(c.sql);
    s.setKeyFieldNames(c.keys);
    if (!s.setSortOrder(c.initialOrder).ok() || !s.open().ok())
        qFatal("open failed");
}

// A screen of rows: what the grid asks for after opening.
void readScreen(const ServerModeSource& s, int first)
{
    // At most 40 rows from first, stopping at rowCount, and reads column 1 of each.
    for (int r = first; r < first + 40 && r < s.rowCount(); ++r)
        benchmark::DoNotOptimize(s.value(r, 1));
}

void BM_InvoiceList_FirstRowsAfterOpen(benchmark::State& state)
{
    company();
    for (auto _ : state) {
        // A new source every iteration, so the time includes opening it.
        ServerModeSource s;
        openList(s);
        readScreen(s, 0);
    }
}
BENCHMARK(BM_InvoiceList_FirstRowsAfterOpen)->Unit(benchmark::kMillisecond);

void BM_InvoiceList_JumpToLastRow(benchmark::State& state)
{
    company();
    for (auto _ : state) {
        // Opening, the first screen and destroying the source are paused; only the far jump
        // counts.
        state.PauseTiming();
        auto s = std::make_unique<ServerModeSource>();
        openList(*s);
        readScreen(*s, 0);
        state.ResumeTiming();
        // With 1,000,000 rows this reads rows 999,960 to 999,999.
        readScreen(*s, s->rowCount() - 40);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InvoiceList_JumpToLastRow)->Unit(benchmark::kMillisecond);

void BM_InvoiceList_ResortByName_First(benchmark::State& state)
{
    company();
    for (auto _ : state) {
        state.PauseTiming();
        // Drops the index before each iteration, so the timed re-sort starts without it every
        // time; Iterations(3) limits that costly case to three runs.
        QSqlQuery(company().dm.connection()->connection())
            .exec(QStringLiteral("DROP INDEX IF EXISTS \"vel_sort_ingresos_nombre\""));
        auto s = std::make_unique<ServerModeSource>();
        openList(*s);
        readScreen(*s, 0);
        state.ResumeTiming();
        (void)s->setSortOrder({{QStringLiteral("Nombre"), Qt::AscendingOrder}});
        readScreen(*s, 0);
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InvoiceList_ResortByName_First)->Unit(benchmark::kMillisecond)->Iterations(3);

// Flipping between the two directions of one column, as clicks on its header do.
void resortAgain(benchmark::State& state, const QString& field)
{
    company();
    {
        // A throwaway source sorts once by this field so its index exists before timing starts.
        ServerModeSource warm;
        openList(warm);
        (void)warm.setSortOrder({{field, Qt::AscendingOrder}});
    }
    ServerModeSource s;
    openList(s);
    readScreen(s, 0);
    // Direction flips each iteration, so every setSortOrder asks for an order different from the
    // current one.
    bool up = true;
    for (auto _ : state) {
        if (!s.setSortOrder({{field, up ? Qt::DescendingOrder : Qt::AscendingOrder}}).ok())
            state.SkipWithError("sort failed");
        readScreen(s, 0);
        up = !up;
    }
}

void BM_InvoiceList_ResortByName_Again(benchmark::State& state) { resortAgain(state, QStringLiteral("Nombre")); }
BENCHMARK(BM_InvoiceList_ResortByName_Again)->Unit(benchmark::kMillisecond);

void BM_InvoiceList_ResortByDate(benchmark::State& state) { resortAgain(state, QStringLiteral("Fecha")); }
BENCHMARK(BM_InvoiceList_ResortByDate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
