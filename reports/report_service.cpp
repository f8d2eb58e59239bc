/*
 * Loads a report template, translates its plain texts, binds the datasets and builds the pages,
 * then either writes a PDF or hands the pages to one handler held for the whole process.
 * reportData gathers what every build sees: the caller's datasets and QR1..QR8 under fixed names,
 * the money decimals read from the settings query, and a query opener that keeps each query it
 * opens in a shared vector. prepare and prepareTable both end in buildReport. qFRPreview and
 * previewTable then pass the result to the handler, so setPagesHandler must run before them;
 * otherwise they return an Error.
 */
#include "reports/report_service.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/query.h"
#include "reports/report_export.h"
#include "reports/report_files.h"
#include "reports/template_xml.h"

#include <QFileInfo>

namespace velmora::reports {
namespace {

// A function-local static is created on first use, so setPagesHandler works even when called
// during static initialization; an empty std::function means no window layer has registered.
PagesHandler& pagesHandler()
{
    static PagesHandler handler;
    return handler;
}

} // namespace

void setPagesHandler(PagesHandler handler) { pagesHandler() = std::move(handler); }

QString keepCapitals(const QString& source, const QString& translated)
{
    // Only the letters outside expressions decide: "FACTURA [Numero]" is a heading.
    QString letters;
    // Depth counts open brackets, so letters inside an expression never decide the case; a stray
    // ']' at depth 0 is neither counted nor a letter.
    int depth = 0;
    for (const QChar c : source) {
        if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']') && depth > 0)
            --depth;
        else if (depth == 0 && c.isLetter())
            letters += c;
    }
    // No letters outside expressions, or an unchanged text, gives nothing to adapt, so the
    // translation is returned untouched.
    if (letters.isEmpty() || translated == source)
        return translated;
    // All letters must be upper case and at least one must have a case, so letters with no case
    // forms never trigger the heading rule. Example: "FACTURA [Numero]" turns its translation into
    // capitals.
    if (letters == letters.toUpper() && letters != letters.toLower()) {
        QString out;
        depth = 0;
        for (const QChar c : translated) {
            if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && depth > 0)
                --depth;
            // Only text outside brackets is raised to capitals; expressions are copied as written
            // so field names inside them keep their case.
            out += depth == 0 ? c.toUpper() : c;
        }
        return out;
    }
    // Example: source "Proveedor" with translation "supplier" gives "Supplier"; only the first
    // character is checked and changed.
    if (letters[0].isUpper() && !translated.isEmpty() && translated[0].isLower())
        return translated[0].toUpper() + translated.mid(1);
    return translated;
}

void translateTemplate(ReportTemplate& report,
                       const std::function<QString(const QString& text, const QString& language)>& localize)
{
    // An empty author means the template has no language marker and is printed as written.
    if (report.author.isEmpty() || !localize)
        return;
    for (Band& band : report.bands)
        for (ReportObject& o : band.objects)
            if (o.kind == ObjectKind::Text) {
                QString text = o.text;
                // Each CR-LF pair is removed before the lookup, so a text split over lines matches
                // its single-line entry.
                text.remove(QStringLiteral("\r\n"));
                o.text = keepCapitals(text, localize(text, report.author));
            }
}

ReportService::ReportService(DataModuleMain& dm) : m_dm(dm) {}

ReportData ReportService::reportData(const QList<recordset::RecordSet*>& datasets) const
{
    ReportData data;
    // Datasets are named in the caller's order: the first is frxDBDataset1, the second
    // frxDBDataset2, and so on.
    for (qsizetype i = 0; i < datasets.size(); ++i)
        data.add(QStringLiteral("frxDBDataset%1").arg(i + 1), datasets[i]);
    for (int i = 1; i <= 8; ++i)
        data.add(QStringLiteral("frxQR%1").arg(i), m_dm.query(QStringLiteral("QR%1").arg(i)));
    const Configuration& cfg = m_dm.QueryConfiguracion();
    if (cfg.isOpen()) {
        // Each decimal count stays at 2 when the settings query is closed or lacks the column.
        data.decimals.money = cfg.has(QStringLiteral("DecimalesMoneda")) ? cfg.integer(QStringLiteral("DecimalesMoneda"), 2) : 2;
        data.decimals.total = cfg.has(QStringLiteral("DecimalesTotalMoneda")) ? cfg.integer(QStringLiteral("DecimalesTotalMoneda"), 2) : 2;
    }
    data.dataFolder = m_dm.sPath;
    // Without a connection openQuery stays unset.
    if (Database* db = m_dm.connection()) {
        // The vector is shared by every copy of the closure, so each opened query, and the raw
        // RecordSet pointer returned for it, lives as long as any copy of openQuery does.
        auto owned = std::make_shared<std::vector<std::unique_ptr<recordset::Query>>>();
        data.openQuery = [db, owned](const ReportQuery& q, const QVariantMap& params) -> Result<recordset::RecordSet*> {
            auto query = std::make_unique<recordset::Query>(*db);
            query->setName(q.name);
            query->setSql(q.sql);
            for (auto it = params.begin(); it != params.end(); ++it)
                query->setParam(it.key(), it.value());
            // A query that fails to open is destroyed on return and only its error reaches the
            // caller.
            if (Status s = query->open(); !s)
                return s.error();
            owned->push_back(std::move(query));
            return static_cast<recordset::RecordSet*>(owned->back().get());
        };
    }
    return data;
}

Result<PreparedReport> ReportService::prepare(const QString& reportFile, const QList<recordset::RecordSet*>& datasets,
                                              ReportTemplate* loaded) const
{
    if (!QFileInfo(reportFile).isFile())
        return Error(VTEXT("No existe el informe seleccionado."), {}, reportFile);
    Result<ReportTemplate> tpl = loadTemplate(reportFile);
    if (!tpl)
        return tpl.error();
    // Translation at the start of the build, with the template's marker as the language.
    translateTemplate(*tpl, [this](const QString& text, const QString& language) { return m_dm.qLocalize(text, language); });
    const ReportData data = reportData(datasets);
    Result<PreparedReport> pages = buildReport(*tpl, data);
    // The template goes to the caller only on success; on failure *loaded is left as it was.
    if (pages && loaded)
        *loaded = std::move(*tpl);
    return pages;
}

Status ReportService::qFRPreview(const PreviewRequest& request, const QList<recordset::RecordSet*>& datasets) const
{
    if (!QFileInfo(request.reportFile).isFile())
        return Error(VTEXT("No existe el informe seleccionado."), {}, request.reportFile);
    ReportTemplate tpl;
    Result<PreparedReport> pages = prepare(request.reportFile, datasets, &tpl);
    if (!pages)
        return pages.error();
    // The exact text "PDF" writes the file without needing any registered handler.
    if (request.filter == QLatin1String("PDF"))
        return exportPdf(*pages, request.exportFile);
    if (!pagesHandler())
        return Error(VTEXT("La vista previa no está disponible en este programa."));
    PreviewRequest r = request;
    if (request.preview) {
        // The models shown beside the preview are those of the template's kind.
        r.filter += reportKind(request.reportFile);
    }
    return pagesHandler()(*pages, tpl, r, datasets);
}

Result<PreparedReport> ReportService::prepareTable(const TableReport& table, ReportTemplate* loaded) const
{
    Result<std::unique_ptr<recordset::Query>> settings = openSettingsRecord();
    if (!settings)
        return settings.error();
    Result<std::unique_ptr<recordset::RecordSet>> rows = tableReportRows(table);
    if (!rows)
        return rows.error();
    ReportTemplate tpl = tableReportTemplate(table, [this](const QString& text) { return m_dm.qLocalize(text); });
    // The settings record becomes frxDBDataset1 and the rows frxDBDataset2, the names the table
    // template's fields refer to.
    Result<PreparedReport> pages = buildReport(tpl, reportData({settings->get(), rows->get()}));
    if (pages && loaded)
        *loaded = std::move(tpl);
    return pages;
}

Status ReportService::previewTable(const TableReport& table) const
{
    if (!pagesHandler())
        return Error(VTEXT("La vista previa no está disponible en este programa."));
    ReportTemplate tpl;
    Result<PreparedReport> pages = prepareTable(table, &tpl);
    if (!pages)
        return pages.error();
    // Built in memory: no template file, so no models to offer beside it.
    PreviewRequest request;
    request.preview = true;
    return pagesHandler()(*pages, tpl, request, {});
}

Result<std::unique_ptr<recordset::Query>> ReportService::openSettingsRecord() const
{
    if (!m_dm.connection())
        return Error(VTEXT("No hay ninguna base de datos abierta."));
    auto q = std::make_unique<recordset::Query>(*m_dm.connection());
    q->setName(QStringLiteral("QueryConfiguracion"));
    // The name QueryConfiguracion is the one this record is opened under.
    q->setSql(QStringLiteral("SELECT * FROM configuracion"));
    if (Status s = q->open(); !s)
        return s.error();
    return q;
}

QString qPreview(DataModuleMain& dm, const QString& sReportFile, const QString& sExportFile, const QString& sFilter,
                 bool bPreview, int nQueries, const QList<recordset::RecordSet*>& aQueries, bool bPrintDialog, Error* error)
{
    PreviewRequest r{sReportFile, sExportFile, sFilter, bPreview, bPrintDialog};
    // nQueries limits how many of aQueries are passed; a negative count becomes 0, and a count
    // beyond the list's size passes the whole list.
    const Status s = ReportService(dm).qFRPreview(r, aQueries.mid(0, std::max(0, nQueries)));
    if (!s && error)
        *error = s.error();
    // The text is always empty; an error reaches the caller only through `error`, when one is
    // given.
    return {};
}

} // namespace velmora::reports
