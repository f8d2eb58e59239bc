// Exports the demo company's sales invoices to PDF through the same path as
// velmora-cli export, 1,000 of them in one process, cycling over the invoices.
// Counters: the resident memory (MB) before the first and after the last export of the
// batch; a leak per invoice shows as their difference.

#include "data/data_module.h"
#include "reports/report_job.h"

#include "demo_bench.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace velmora;
using namespace velmora::reports;

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void BM_ExportInvoicesToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    DataModuleMain dm;
    if (const char* failed = bench::openDemoCompany(dm, dir.filePath(QStringLiteral("empresa")))) {
        state.SkipWithError(failed);
        return;
    }
    QStringList keys;
    if (auto q = dm.connection()->select(QStringLiteral("SELECT ID_INGRESOS FROM INGRESOS WHERE Rectificativa = false ORDER BY ID_INGRESOS")))
        while (q->next())
            keys << q->value(0).toString();
    if (keys.isEmpty()) {
        state.SkipWithError("the demo company has no invoices");
        return;
    }
    ReportExporter exporter(dm);
    ExportJob job;
    job.report = QStringLiteral("2");
    job.output = dir.filePath(QStringLiteral("factura.pdf"));
    job.sign = false;
    // One export before measuring: fonts loaded, caches warm.
    job.key = keys.first();
    if (!exporter.run(job)) {
        state.SkipWithError("the first export failed");
        return;
    }
    const double before = residentMegabytes();
    qsizetype i = 0;
    for (auto _ : state) {
        job.key = keys[i++ % keys.size()];
        Result<ExportOutcome> done = exporter.run(job);
        if (!done) {
            state.SkipWithError(done.error().message().toUtf8().constData());
            return;
        }
    }
    state.counters["rss_start_MB"] = before;
    state.counters["rss_end_MB"] = residentMegabytes();
    state.counters["invoices"] = double(state.iterations());
}

BENCHMARK(BM_ExportInvoicesToPdf)->Iterations(1000)->Unit(benchmark::kMillisecond);

} // namespace
