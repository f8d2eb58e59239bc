// Exports the demo company's sales invoices to PDF through the same path as
// velmora-cli export, 1,000 of them in one process, cycling over the invoices.
// Counters: the resident memory (MB) before the first and after the last export of the
// batch; a leak per invoice shows as their difference.

#include "data/data_module.h"
#include "data/services/ini_file.h"
#include "reports/report_job.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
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
    const QString company = dir.filePath(QStringLiteral("empresa"));
    QProcess init;
    init.start(QStringLiteral(VELMORA_CLI_PATH), {QStringLiteral("init"), company, QStringLiteral("--demo")});
    init.waitForFinished(180000);
    if (init.exitCode() != 0) {
        state.SkipWithError("velmora-cli init --demo failed");
        return;
    }
    DataModuleMain dm;
    const IniFile cfg = IniFile::load(QDir(company).filePath(QStringLiteral("cfg.ini")));
    dm.sPath = company;
    if (!dm.openConnection(cfg.value(QStringLiteral("Server"), QStringLiteral("ConnectionString"))) ||
        !dm.QueryConfiguracion().open(*dm.connection())) {
        state.SkipWithError("the demo company does not open");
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

int main(int argc, char** argv)
{
    // Reports paint text, which needs the GUI kind of application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
