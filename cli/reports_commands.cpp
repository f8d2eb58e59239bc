// velmora-cli report: one report of a company rendered without windows, as the
// program's "PDF" path renders it (a document by its key, or a list with parameters).
//
// Painting text needs a QGuiApplication (fonts come from the GUI platform layer);

#include "cli/command.h"
#include "cli/company.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "reports/document_datasets.h"
#include "reports/parameter_definition.h"
#include "reports/report_export.h"
#include "reports/report_files.h"
#include "reports/report_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>


namespace velmora::cli {
namespace {

using namespace velmora::reports;

const QString kUsage = QStringLiteral("DIR TEMPLATE --out FILE [--key KEY] [--table TABLE] [--format FORMAT] [--param NAME=VALUE ...]");

QString documentTable(const QString& kind)
{
    if (kind == QLatin1String("1"))
        return QStringLiteral("GASTOS");
    if (kind == QLatin1String("2") || kind == QLatin1String("3") || kind == QLatin1String("16"))
        return QStringLiteral("INGRESOS");
    if (kind == QLatin1String("10"))
        return QStringLiteral("PRESUPUESTOS");
    return {};
}

int runReport(const QStringList& args, const Io& io)
{
    QString dir, templateName, out, key, table, format;
    QStringList params;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString* option = a == QStringLiteral("--out")      ? &out
                        : a == QStringLiteral("--key")    ? &key
                        : a == QStringLiteral("--table")  ? &table
                        : a == QStringLiteral("--format") ? &format
                                                          : nullptr;
        if (option || a == QStringLiteral("--param")) {
            if (i + 1 >= args.size())
                return io.fail(QStringLiteral("%1 needs a value").arg(a));
            if (option)
                *option = args[++i];
            else
                params << args[++i];
        } else if (a.startsWith(QStringLiteral("--"))) {
            return io.fail(QStringLiteral("unknown option %1").arg(a));
        } else if (dir.isEmpty()) {
            dir = a;
        } else if (templateName.isEmpty()) {
            templateName = a;
        } else {
            return io.fail(QStringLiteral("usage: report ") + kUsage);
        }
    }
    if (dir.isEmpty() || templateName.isEmpty() || out.isEmpty())
        return io.fail(QStringLiteral("usage: report ") + kUsage);
    if (format.isEmpty())
        format = QFileInfo(out).suffix().isEmpty() ? QStringLiteral("pdf") : QFileInfo(out).suffix();
    const std::optional<ExportFormat> fmt = exportFormatFromName(format);
    if (!fmt)
        return io.fail(QStringLiteral("unknown format %1").arg(format));

    DataModuleMain dm;
    if (Status s = openCompany(dm, dir); !s)
        return io.fail(s.error().message());
    const QString idioma = QFileInfo::exists(dm.dataFile(QStringLiteral("idioma.mdb"))) ? dm.dataFile(QStringLiteral("idioma.mdb")) : QString();
    if (!idioma.isEmpty())
        (void)dm.openTranslations(idioma);

    // TEMPLATE: a report name of INFORMES ("2", "7") or a template file.
    QString reportFile = templateName.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive) && QFileInfo::exists(templateName)
                             ? templateName
                             : templateFile(dm.sPath, templateName);
    const QString kind = reportKind(QFileInfo(reportFile).fileName());
    if (!QFileInfo::exists(reportFile)) {
        // A company that never installed the default templates gets them now, as the
        // program's first start does.
        QString language = dm.QueryConfiguracion().text(QStringLiteral("Idioma"));
        if (language.isEmpty())
            language = QStringLiteral("Español");
        Result<QStringList> installed = installShippedModels(dm.sPath, language, false);
        if (!installed)
            return io.fail(installed.error().message());
        SetDefaultsReports(dm.sPath, resolvePath(dm.sPath, QStringLiteral("Informes/Modelos/") + language + QStringLiteral("/default")));
        if (reportFile == templateFile(dm.sPath, templateName) || !QFileInfo::exists(reportFile))
            reportFile = templateFile(dm.sPath, templateName); // the folder may now be spelt "Informes"
    }

    ReportService service(dm);
    Result<std::unique_ptr<recordset::Query>> settings = service.openSettingsRecord();
    if (!settings)
        return io.fail(settings.error().message());
    QList<recordset::RecordSet*> datasets{settings->get()};

    DocumentDatasets document;
    std::unique_ptr<ParameterForm> form;
    if (table.isEmpty())
        table = documentTable(kind);
    if (!key.isEmpty()) {
        if (table.isEmpty())
            return io.fail(QStringLiteral("--key needs --table for report %1").arg(templateName));
        Result<DocumentDatasets> opened = openDocumentDatasets(*dm.connection(), table, key);
        if (!opened)
            return io.fail(opened.error().message());
        document = std::move(*opened);
        datasets << document.header.get() << document.lines.get();
    } else if (!documentTable(kind).isEmpty() && kind != QLatin1String("16")) {
        return io.fail(QStringLiteral("report %1 prints a document: give its --key").arg(templateName));
    } else {
        // Lists: the parameter record of INFORMES/<name>.txt, values from --param.
        const QString base = QFileInfo(reportFile).completeBaseName();
        const QString definition = parameterFile(dm.sPath, base);
        if (QFileInfo::exists(definition)) {
            Result<QList<ParameterLine>> lines = loadParameterDefinition(definition);
            if (!lines)
                return io.fail(lines.error().message());
            Result<std::unique_ptr<ParameterForm>> built = ParameterForm::build(
                *lines, [&dm](const QString& s) { return dm.qLocalize(s); }, dm.sID_IDIOMAS);
            if (!built)
                return io.fail(built.error().message());
            form = std::move(*built);
            (void)form->record().edit();
            for (const QString& p : params) {
                const qsizetype eq = p.indexOf(QLatin1Char('='));
                recordset::Field* f = eq > 0 ? form->record().findField(p.left(eq)) : nullptr;
                if (!f)
                    return io.fail(QStringLiteral("unknown parameter %1").arg(p));
                Status s = f->kind() == recordset::FieldKind::Date
                               ? f->setAsDateTime(QDateTime(QDate::fromString(p.mid(eq + 1), QStringLiteral("yyyy-MM-dd")), QTime(0, 0)))
                               : f->setAsString(p.mid(eq + 1));
                if (!s)
                    return io.fail(s.error().message());
            }
            if (Status s = form->record().post(); !s)
                return io.fail(s.error().message());
            if (Status s = form->fillLabels(); !s)
                return io.fail(s.error().message());
            datasets << &form->record();
        } else if (!params.isEmpty()) {
            return io.fail(QStringLiteral("report %1 has no parameters").arg(templateName));
        }
    }

    const QString target = QDir::cleanPath(QFileInfo(out).absoluteFilePath());
    if (*fmt == ExportFormat::Pdf) {
        Error error;
        bool failed = false;
        qPreview(dm, reportFile, target, QStringLiteral("PDF"), false, int(datasets.size()), datasets, false, &error);
        failed = !error.text.isEmpty() || !error.detail.isEmpty();
        if (failed)
            return io.fail(error.message());
        io.out << target << "\n";
        return 0;
    }
    Result<PreparedReport> pages = service.prepare(reportFile, datasets);
    if (!pages)
        return io.fail(pages.error().message());
    Result<QStringList> written = exportReport(*pages, *fmt, target);
    if (!written)
        return io.fail(written.error().message());
    io.out << written->join(QLatin1Char('\n')) << "\n";
    return 0;
}

// Runs the command under a QGuiApplication. main() made a QCoreApplication on its
// stack: it is destroyed here, the GUI kind takes its place, and the process ends
// with exit() so that main() never returns to destroy its application a second time.
const CommandRegistration report{{QStringLiteral("report"), kUsage, runReport}};

} // namespace
} // namespace velmora::cli
