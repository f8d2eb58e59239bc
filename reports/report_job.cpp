/*
 * Renders one report into an export file without any window. The template is located, the datasets
 * its kind needs are opened, ReportService prepares the pages, and these are exported and, for a
 * PDF, possibly signed. prepare picks one of three dataset sets: for a receipt (kind 16 with no
 * table given), the receipt query; for a kind with a document table, or a job naming a table, the
 * header and lines; otherwise, the parameter record built from the .txt definition and filled from
 * the job's NAME=VALUE pairs. The settings record is opened on the first prepare, kept by the
 * exporter, and always comes first in the dataset list.
 */
#include "reports/report_job.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/field.h"
#include "data/recordset/query.h"
#include "reports/document_datasets.h"
#include "reports/parameter_definition.h"
#include "reports/report_files.h"
#include "reports/report_service.h"

#include <QDir>
#include <QFileInfo>

namespace velmora::reports {

QString documentTableForKind(const QString& kind)
{
    // Kinds are compared as exact strings, so "02" or " 2" map to no table.
    if (kind == QLatin1String("1"))
        return QStringLiteral("GASTOS");
    if (kind == QLatin1String("2") || kind == QLatin1String("3") || kind == QLatin1String("16"))
        return QStringLiteral("INGRESOS");
    if (kind == QLatin1String("10"))
        return QStringLiteral("PRESUPUESTOS");
    return {};
}

namespace {

QDate parseParameterDate(const QString& text)
{
    const QString t = text.trimmed();
    // The formats are tried in order. "2024-03-05" matches the first format and "05/03/2024" the
    // second; "5/3/2024" fails the padded form and is caught by the last. Text that matches none
    // gives an invalid date, which the caller reports.
    for (const char* f : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// NAME=VALUE pairs into the parameter record. A choice may be given as shown or by its
// Spanish text, so that a command line works whatever the interface language.
Status applyParameters(ParameterForm& form, const QStringList& params)
{
    // The record is put into edit before any field is set and posted once after all pairs, and
    // then the labels are filled from the posted values.
    if (Status s = form.record().edit(); !s)
        return s;
    for (const QString& p : params) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        // The name is the text before the first '=', so a value may itself contain '='. A pair
        // with no '=', or starting with '=', has an empty name and is reported whole.
        const QString name = eq > 0 ? p.left(eq).trimmed() : QString();
        const QString value = p.mid(eq + 1);
        recordset::Field* f = name.isEmpty() ? nullptr : form.record().findField(name);
        if (!f)
            return Error(VTEXT("El informe no tiene el parámetro %1."), {eq > 0 ? name : p});
        Status s = Status::success();
        // An empty value, as in "DESDE=", clears the parameter instead of setting it.
        if (value.isEmpty()) {
            s = f->clear();
        } else if (f->kind() == recordset::FieldKind::Date || f->kind() == recordset::FieldKind::DateTime) {
            const QDate d = parseParameterDate(value);
            if (!d.isValid())
                return Error(VTEXT("La fecha %1 no es válida."), {value});
            // Dates are stored at midnight.
            s = f->setAsDateTime(QDateTime(d, QTime(0, 0)));
        } else if (f->kind() == recordset::FieldKind::Boolean) {
            // After trimming and lower-casing, "1", "true", "sí", "si" and "yes" give true. Any
            // other text gives false, "no" and misspellings included.
            const QString v = value.trimmed().toLower();
            s = f->setAsBoolean(v == QLatin1String("1") || v == QLatin1String("true") || v == QStringLiteral("sí") ||
                                v == QLatin1String("si") || v == QLatin1String("yes"));
        } else {
            QString shown = value;
            for (const ParameterRow& row : form.rows()) {
                if (row.editor != ParameterEditor::Choice || form.lines()[row.line].name().compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                const qsizetype i = form.lines()[row.line].choices().indexOf(value);
                if (!row.shownChoices.contains(value) && i >= 0 && i < row.shownChoices.size())
                    shown = row.shownChoices[i];
            }
            s = f->setAsString(shown);
        }
        if (!s)
            return s;
    }
    if (Status s = form.record().post(); !s)
        return s;
    return form.fillLabels();
}

} // namespace

ReportExporter::ReportExporter(DataModuleMain& dm) : m_dm(dm) {}
ReportExporter::~ReportExporter() = default;

Result<QString> ReportExporter::templateFor(const QString& report)
{
    // An existing .fr3 file given by its path is used directly; any other name is looked up under
    // INFORMES.
    if (report.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive) && QFileInfo(report).isFile())
        return QFileInfo(report).absoluteFilePath();
    // Only the first start and a change of language install templates: a report that is
    // not there is an error and leaves the user's templates as they are.
    const QString file = templateFile(m_dm.sPath, report);
    if (!QFileInfo(file).isFile())
        return Error(VTEXT("No existe el informe seleccionado."), {}, file);
    return file;
}

Result<PreparedReport> ReportExporter::prepare(const ExportJob& job)
{
    // Without a connection nothing is opened or looked up.
    if (!m_dm.connection())
        return Error(VTEXT("No hay ninguna base de datos abierta."));
    Result<QString> reportFile = templateFor(job.report);
    if (!reportFile)
        return reportFile.error();
    // The kind comes from the template's file name, so a template given by a path such as
    // ".../16.fr3" is handled as a receipt.
    const QString kind = reportKind(*reportFile);
    ReportService service(m_dm);
    // The settings query is opened on the first call only and reused by later jobs on this
    // exporter.
    if (!m_settings) {
        Result<std::unique_ptr<recordset::Query>> settings = service.openSettingsRecord();
        if (!settings)
            return settings.error();
        m_settings = std::move(*settings);
    }
    QList<recordset::RecordSet*> datasets{m_settings.get()};

    DocumentDatasets document;
    std::unique_ptr<recordset::Query> receipt;
    std::unique_ptr<ParameterForm> form;
    // A table given in the job overrides the table of the kind. It also turns a kind 16 job into a
    // document job instead of a receipt.
    const QString table = job.table.isEmpty() ? documentTableForKind(kind) : job.table;
    if (kind == QLatin1String("16") && job.table.isEmpty()) {
        if (job.key.isEmpty())
            return Error(VTEXT("El recibo necesita el número de una factura."));
        Result<std::unique_ptr<recordset::Query>> opened = openReceiptDataset(*m_dm.connection(), job.key, job.copyKind);
        if (!opened)
            return opened.error();
        receipt = std::move(*opened);
        datasets << receipt.get();
    } else if (!table.isEmpty()) {
        if (job.key.isEmpty())
            return Error(VTEXT("El informe %1 imprime un documento: falta su número."), {job.report});
        Result<DocumentDatasets> opened = openDocumentDatasets(*m_dm.connection(), table, job.key, job.copyKind);
        if (!opened)
            return opened.error();
        document = std::move(*opened);
        datasets << document.header.get() << document.lines.get();
    } else {
        // The definition lies beside a template given by its path, in INFORMES otherwise.
        const QFileInfo tpl(*reportFile);
        // A template given by its path looks for its definition beside it with the same base name;
        // a report name looks for INFORMES/<name>.txt.
        const QString definition = job.report.endsWith(QStringLiteral(".fr3"), Qt::CaseInsensitive)
                                       ? tpl.absoluteDir().filePath(tpl.completeBaseName() + QStringLiteral(".txt"))
                                       : parameterFile(m_dm.sPath, tpl.completeBaseName());
        // The definition is optional. Without it the report gets only the settings, and any
        // parameters passed in are an error rather than being ignored.
        if (QFileInfo(definition).isFile()) {
            Result<QList<ParameterLine>> lines = loadParameterDefinition(definition);
            if (!lines)
                return lines.error();
            Result<std::unique_ptr<ParameterForm>> built = ParameterForm::build(
                *lines, [this](const QString& s) { return m_dm.qLocalize(s); }, m_dm.sID_IDIOMAS);
            if (!built)
                return built.error();
            form = std::move(*built);
            if (Status s = applyParameters(*form, job.params); !s)
                return s.error();
            datasets << &form->record();
        } else if (!job.params.isEmpty()) {
            return Error(VTEXT("El informe %1 no tiene parámetros."), {job.report});
        }
    }

    return service.prepare(*reportFile, datasets);
}

Result<ExportOutcome> ReportExporter::run(const ExportJob& job)
{
    Result<PreparedReport> pages = prepare(job);
    if (!pages)
        return pages.error();
    // The output path is made absolute and cleaned before it is handed to the exporter and the
    // signer.
    const QString target = QDir::cleanPath(QFileInfo(job.output).absoluteFilePath());
    Result<QStringList> written = exportReport(*pages, job.format, target);
    if (!written)
        return written.error();
    ExportOutcome out;
    out.files = *written;
    if (job.sign && job.format == ExportFormat::Pdf) {
        // The template is located again only to learn its kind; if that lookup fails, an empty
        // kind is passed to the signer.
        const Result<QString> file = templateFor(job.report);
        Result<InvoiceSigning> signing = signExportedInvoice(m_dm.QueryConfiguracion(), file ? reportKind(*file) : QString(),
                                                             target, m_dm.sPath, job.signingLibraryDirs);
        if (!signing)
            return signing.error();
        out.signing = *signing;
    }
    return out;
}

} // namespace velmora::reports
