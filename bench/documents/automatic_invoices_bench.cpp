// The automatic invoices of one start when 10,000 templates of 5 lines are all due, in
// an SQLite company: each template's invoice, lines and next date in their own
// transaction. Reported per invoice (counter ms_per_invoice).

#include "data/data_module.h"
#include "data/schema/builtin_steps.h"
#include "data/services/company_files.h"
#include "data/services/schema_upgrade.h"
#include "documents/automatic_invoices.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

using namespace velmora;

namespace {

constexpr int kTemplates = 10000;
constexpr int kLines = 5;
// The templates below are stored with Fecha 2026-03-01, before this day, and with every month
// column true, and the benchmark requires all 10,000 of them to be issued for this date.
const QDate kToday(2026, 3, 20);

// Ends the process through qFatal on a failed Status, so a broken setup stops the run instead of
// producing timings of work that did not happen.
void check(const Status& s)
{
    if (!s)
        qFatal("%s", qPrintable(s.error().message()));
}

// Built once as a function-local static in the benchmark, so its temporary folder and the database
// inside it last until the program exits.
struct Company {
    QTemporaryDir dir;
    DataModuleMain dm;

    Company()
    {
        // The connection string below names only DB.mdb, the file created in this same folder, so
        // sPath is set before the connection is opened.
        dm.sPath = dir.path();
        check(ensureDatabaseFile(dir.filePath(QStringLiteral("DB.mdb"))));
        check(dm.openConnection(QStringLiteral("Data Source=DB.mdb")));
        // Brings the new file up to the program's schema, which creates the INGRESOS_PROGRAMADOS
        // tables filled below.
        if (auto up = applyUpgradeRows(*dm.connection(), builtinVersionSteps()); !up)
            qFatal("%s", qPrintable(up.error().message()));
        Database& db = *dm.connection();
        // Sets the series to A on every configuracion row, the same letter as the template keys.
        if (auto series = db.execute(QStringLiteral("UPDATE configuracion SET Series = 'A'")); !series)
            qFatal("%s", qPrintable(series.error().message()));
        // All 10,000 headers and 50,000 lines go in under one commit.
        Transaction tx = db.transaction();
        for (int t = 1; t <= kTemplates; ++t) {
            // Five digits, zero-padded: t = 7 gives 26A00007, and t = 10,000 gives 26A10000.
            const QString key = QStringLiteral("26A%1").arg(t, 5, 10, QLatin1Char('0'));
            auto header = db.execute(
                QStringLiteral("INSERT INTO INGRESOS_PROGRAMADOS (ID_INGRESOS_PROGRAMADOS, Fecha, DiaEmision, Nombre, "
                               "Enero, Febrero, Marzo, Abril, Mayo, Junio, Julio, Agosto, Septiembre, Octubre, Noviembre, "
                               "Diciembre, BaseImponible1, IVA1, TotalIVA1, TOTAL) VALUES (:K, #2026-03-01#, 1, :N, true, "
                               "true, true, true, true, true, true, true, true, true, true, true, 50, 21, 10.5, 60.5)"),
                {{QStringLiteral("K"), key}, {QStringLiteral("N"), QStringLiteral("Cliente %1").arg(t)}});
            if (!header)
                qFatal("%s", qPrintable(header.error().message()));
            // kLines lines per template, with Posicion 1 to 5.
            for (int l = 1; l <= kLines; ++l) {
                auto line = db.execute(QStringLiteral("INSERT INTO INGRESOS_PROGRAMADOS_DATOS (ID_INGRESOS_PROGRAMADOS, "
                                                      "Posicion, Descripcion, Cantidad, Precio, Descuento, IVA, Importe) "
                                                      "VALUES (:K, :P, 'Cuota', 1, 10, 0, 21, 10)"),
                                       {{QStringLiteral("K"), key}, {QStringLiteral("P"), l}});
                if (!line)
                    qFatal("%s", qPrintable(line.error().message()));
            }
        }
        check(tx.commit());
    }

    // Every template due again, and no invoice yet.
    void reset()
    {
        Database& db = *dm.connection();
        Transaction tx = db.transaction();
        // Lines are deleted before their invoices, and Fecha goes back to 2026-03-01 because each
        // run moves every template's next date forward.
        for (const char* sql : {"DELETE FROM INGRESOS_DATOS", "DELETE FROM INGRESOS",
                                "UPDATE INGRESOS_PROGRAMADOS SET Fecha = #2026-03-01#"})
            if (auto r = db.execute(QString::fromLatin1(sql)); !r)
                qFatal("%s", qPrintable(r.error().message()));
        check(tx.commit());
    }
};

void BM_IssueDueTemplates(benchmark::State& state)
{
    // Built on the first call, before the timing loop, so the 60,000 inserts are not measured.
    static Company company;
    qint64 issued = 0;
    for (auto _ : state) {
        // Only qAutomaticInvoices is timed; resetting the company is left out of the figure.
        state.PauseTiming();
        company.reset();
        state.ResumeTiming();
        const auto report = documents::qAutomaticInvoices(*company.dm.connection(), kToday);
        if (!report.failures.isEmpty() || report.issued.size() != kTemplates)
            state.SkipWithError("not every template was issued");
        // Summed over both iterations: 2 × 10,000 = 20,000 when every pass succeeds.
        issued += report.issued.size();
    }
    // kIsRate divides by the elapsed seconds and kInvert turns that over; with issued / 1000 as
    // the value, 20,000 invoices in 40 s give 40 / 20 = 2, that is 2 ms per invoice.
    state.counters["ms_per_invoice"] =
        benchmark::Counter(double(issued) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Real time: each template's commit waits for the disk, which CPU time leaves out.
BENCHMARK(BM_IssueDueTemplates)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
