// velmora-cli report: the first spelling of `export`, kept for the scripts that use
// it: DIR TEMPLATE --out FILE, the format taken from --format or the file's extension.

#include "cli/command.h"
#include "cli/report_export_run.h"
#include "reports/report_job.h"

#include <QFileInfo>

namespace velmora::cli {
namespace {

using namespace velmora::reports;

// Serves both as the text in the command listing and as the tail of the "usage: report" failures.
const QString kUsage = QStringLiteral("DIR TEMPLATE --out FILE [--key KEY] [--table TABLE] [--format FORMAT] [--param NAME=VALUE ...]");

int runReport(const QStringList& args, const Io& io)
{
    QString dir, format;
    ExportJob job;
    // Options may appear anywhere. Bare arguments fill DIR and then TEMPLATE in order, and a third
    // bare argument is a usage failure.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Each single-valued option is mapped to the string it fills, so a repeated option keeps
        // its last value. --param is handled apart because it appends to a list.
        QString* option = a == QStringLiteral("--out")      ? &job.output
                        : a == QStringLiteral("--key")    ? &job.key
                        : a == QStringLiteral("--table")  ? &job.table
                        : a == QStringLiteral("--format") ? &format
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
        } else if (dir.isEmpty()) {
            dir = a;
        } else if (job.report.isEmpty()) {
            job.report = a;
        } else {
            return io.fail(QStringLiteral("usage: report ") + kUsage);
        }
    }
    if (dir.isEmpty() || job.report.isEmpty() || job.output.isEmpty())
        return io.fail(QStringLiteral("usage: report ") + kUsage);
    // With no --format, the text after the output's last dot is used: "out.xlsx" gives "xlsx",
    // "a.tar.gz" gives "gz", and "out" with no suffix gives "pdf".
    if (format.isEmpty())
        format = QFileInfo(job.output).suffix().isEmpty() ? QStringLiteral("pdf") : QFileInfo(job.output).suffix();
    // Whether the format came from --format or from the suffix, an unknown name fails here before
    // the company is opened.
    const std::optional<ExportFormat> fmt = exportFormatFromName(format);
    if (!fmt)
        return io.fail(QStringLiteral("unknown format %1").arg(format));
    job.format = *fmt;

    return runExportJob(dir, job, io);
}

const CommandRegistration report{{QStringLiteral("report"), kUsage, runReport}};

} // namespace
} // namespace velmora::cli
