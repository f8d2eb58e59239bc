// velmora-cli export: one report of a company rendered headless into any export
// format, fed as the program feeds it (a document by its key, a receipt by its
// invoice, a list or chart with its parameters). Exported sales invoices are signed
// when the company's settings hold a certificate.

#include "cli/command.h"
#include "cli/company.h"
#include "cli/report_export_run.h"
#include "reports/report_job.h"

#include <QFileInfo>

namespace velmora::cli {
namespace {

using namespace velmora::reports;

const QString kUsage = QStringLiteral(
    "DIR REPORT FORMAT OUT [--key KEY] [--param NAME=VALUE ...] [--copy KIND] [--table TABLE] [--no-sign]");

int runExport(const QStringList& args, const Io& io)
{
    QStringList positional;
    ExportJob job;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--no-sign")) {
            job.sign = false;
            continue;
        }
        QString* option = a == QStringLiteral("--key")    ? &job.key
                        : a == QStringLiteral("--copy")  ? &job.copyKind
                        : a == QStringLiteral("--table") ? &job.table
                                                         : nullptr;
        if (option || a == QStringLiteral("--param")) {
            if (i + 1 >= args.size())
                return io.fail(QStringLiteral("%1 needs a value").arg(a));
            if (option)
                *option = args[++i];
            else
                job.params << args[++i];
        } else if (a.startsWith(QStringLiteral("--"))) {
            return io.fail(QStringLiteral("unknown option %1").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 4)
        return io.fail(QStringLiteral("usage: export ") + kUsage);
    const std::optional<ExportFormat> format = exportFormatFromName(positional[2]);
    if (!format)
        return io.fail(QStringLiteral("unknown format %1").arg(positional[2]));
    job.report = positional[1];
    job.format = *format;
    job.output = positional[3];

    return runExportJob(positional[0], job, io);
}

const CommandRegistration exportCommand{{QStringLiteral("export"), kUsage, runExport}};

} // namespace

int runExportJob(const QString& companyDir, const reports::ExportJob& job, const Io& io)
{
    DataModuleMain dm;
    if (Status s = openCompany(dm, companyDir); !s)
        return io.fail(s.error().message());
    // Templates with a language marker are translated through the company's table.
    if (const QString idioma = dm.dataFile(QStringLiteral("idioma.mdb")); QFileInfo::exists(idioma))
        (void)dm.openTranslations(idioma);

    reports::ReportExporter exporter(dm);
    Result<reports::ExportOutcome> outcome = exporter.run(job);
    if (!outcome)
        return io.fail(outcome.error().message());
    // A refused signature leaves the unsigned PDF, which is still the export: the
    // library's report goes to standard error and the command succeeds.
    if (outcome->signing.report.shouldShow())
        io.err << outcome->signing.report.text << "\n";
    io.out << outcome->files.join(QLatin1Char('\n')) << "\n";
    return 0;
}

} // namespace velmora::cli
