#pragma once
// The report entry point of the data module without windows: qPreview / qFRPreview
// load a template, bind the datasets by their fixed names (frxDBDataset1..k, then
// frxQR1..frxQR8 on the data module's queries QR1..QR8), translate the template's texts
// when it carries a language marker, build the pages and, with the "PDF" filter, write
// the PDF. Preview and printing are handed to the window layer, which registers itself
// as the PagesHandler (reports/ui).

#include "data/result.h"
#include "reports/page_model.h"
#include "reports/report_engine.h"
#include "reports/report_template.h"
#include "reports/table_report.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace velmora {
class DataModuleMain;
namespace recordset {
class Query;
class RecordSet;
} // namespace recordset
} // namespace velmora

namespace velmora::reports {

// Every plain text object gets the translation of its text (carriage returns and line
// feeds removed) into the template's language marker; nothing happens without one.
// The translation table matches texts without regard to case and holds most words in
// the case of a caption, so a heading keeps its capitals: "PROVEEDOR" prints
// "SUPPLIER", "Proveedor" prints "Supplier", whatever the row's own case.
QString keepCapitals(const QString& source, const QString& translated);
void translateTemplate(ReportTemplate& report, const std::function<QString(const QString& text, const QString& language)>& localize);

struct PreviewRequest {
    QString reportFile;
    QString exportFile;
    QString filter;      // "PDF": write exportFile without any window
    bool preview = true; // otherwise print
    bool printDialog = false;
};

// What the window layer does with prepared pages: show them (preview) or print them.
// `datasets` are those the pages were built with, so the window can build the other
// models of the report from the same data.
using PagesHandler = std::function<Status(const PreparedReport& pages, const ReportTemplate& report,
                                          const PreviewRequest& request,
                                          const QList<recordset::RecordSet*>& datasets)>;
void setPagesHandler(PagesHandler handler);

class ReportService {
public:
    explicit ReportService(DataModuleMain& dm);

    // The data every build sees: the caller's datasets, then frxQR1..8, the company's
    // money decimals and the data folder.
    ReportData reportData(const QList<recordset::RecordSet*>& datasets) const;

    // Load, translate, build.
    Result<PreparedReport> prepare(const QString& reportFile, const QList<recordset::RecordSet*>& datasets,
                                   ReportTemplate* loaded = nullptr) const;

    // qFRPreview: "No existe el informe seleccionado." for a missing template; with the
    // "PDF" filter the PDF is written to exportFile; otherwise the pages go to the
    // registered PagesHandler (an Error when no window layer is present).
    Status qFRPreview(const PreviewRequest& request, const QList<recordset::RecordSet*>& datasets) const;

    // A table printed as a list (table_report.h), with the settings record as
    // frxDBDataset1 and the rows as frxDBDataset2; previewTable shows it in the preview
    // window (an Error when no window layer is present).
    Result<PreparedReport> prepareTable(const TableReport& table, ReportTemplate* loaded = nullptr) const;
    Status previewTable(const TableReport& table) const;

    // The settings record as the first dataset of every report: SELECT * FROM configuracion.
    Result<std::unique_ptr<recordset::Query>> openSettingsRecord() const;

private:
    DataModuleMain& m_dm;
};

// The data module's qPreview with its original arguments; returns an empty text.
QString qPreview(DataModuleMain& dm, const QString& sReportFile, const QString& sExportFile, const QString& sFilter,
                 bool bPreview, int nQueries, const QList<recordset::RecordSet*>& aQueries, bool bPrintDialog,
                 Error* error = nullptr);

} // namespace velmora::reports
