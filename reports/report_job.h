#pragma once
// One report rendered without windows into an export file, the way the program's
// callers feed it: a document kind (1, 2, 3, 10) gets the settings, the document
// header joined with its party and payment method, and its lines; a receipt (16) the
// settings and the invoice joined with its customer; a list or chart (5 to 11, user
// reports) the settings and the parameter record of INFORMES/<name>.txt filled from
// NAME=VALUE pairs. An exported PDF of a sales or corrective invoice is then signed
// when the settings hold a certificate. velmora-cli's export and the benchmarks use it.

#include "data/result.h"
#include "reports/invoice_signing.h"
#include "reports/page_model.h"
#include "reports/report_export.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace velmora {
class DataModuleMain;
namespace recordset {
class Query;
}
} // namespace velmora

namespace velmora::reports {

struct ExportJob {
    QString report;                 // "2", "16", "7" (INFORMES/<n>.fr3) or the path of a .fr3 file
    ExportFormat format = ExportFormat::Pdf;
    QString output;
    QString key;                    // the document, or the invoice of a receipt
    QString table;                  // the document table of a report that is not a document kind
    QString copyKind;               // the document's Tipo ("Copia", "Duplicado")
    QStringList params;             // NAME=VALUE; dates as yyyy-mm-dd or dd/mm/yyyy
    bool sign = true;               // sign exported sales invoices when a certificate is set
    QStringList signingLibraryDirs; // empty: the program's own folders
};

struct ExportOutcome {
    QStringList files;
    InvoiceSigning signing;
};

// The document table of a report kind: GASTOS for 1, INGRESOS for 2, 3 and 16,
// PRESUPUESTOS for 10; empty for the rest.
QString documentTableForKind(const QString& kind);

class ReportExporter {
public:
    // `dm` is connected to the company, with its configuration record open.
    explicit ReportExporter(DataModuleMain& dm);
    ~ReportExporter();

    // The template file of `report`: a .fr3 path as given, or INFORMES/<report>.fr3.
    // "No existe el informe seleccionado." when there is none; nothing is installed.
    Result<QString> templateFor(const QString& report);

    // The pages of the job's report, built from its datasets (output and format unused).
    Result<PreparedReport> prepare(const ExportJob& job);
    // prepare, write the export, sign it when it is a sales invoice PDF.
    Result<ExportOutcome> run(const ExportJob& job);

private:
    DataModuleMain& m_dm;
    std::unique_ptr<recordset::Query> m_settings; // opened once, shared by every run
};

} // namespace velmora::reports
