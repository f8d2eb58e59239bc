#pragma once
// Runs the receipt report (INFORMES/16.fr3) with the settings record as its first
// dataset and one receipt as its second: in the preview window, or on the printer.
//
// Printed receipts are gathered first and go to the printer as one job, so that the
// printer dialog is offered once, before the first receipt, and the choice made there
// (printer, copies, a file to print to) holds for all of them. Cancelling the dialog
// prints nothing.

#include "data/result.h"
#include "reports/page_model.h"
#include "reports/report_template.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace velmora {
class DataModuleMain;
namespace recordset {
class Query;
class RecordSet;
} // namespace recordset
} // namespace velmora

namespace velmora::banking::ui {

// Whether the company previews what it prints (configuracion.NoVistaPrevia not set).
bool companyPreviews(DataModuleMain& dm);

class ReceiptPrinter {
public:
    ReceiptPrinter(DataModuleMain& dm, QWidget* parent);
    ~ReceiptPrinter();

    enum class Outcome { Printed, Cancelled };

    // Shows the receipt in the preview window (modal). A missing template is
    // "No existe el informe seleccionado.".
    Status preview(recordset::RecordSet& receipt);

    // Adds the pages of one receipt to the job.
    Status add(recordset::RecordSet& receipt);
    int pageCount() const { return m_pages.pageCount(); }
    // Prints the gathered pages, after the printer dialog when `printDialog`.
    Result<Outcome> print(bool printDialog);

private:
    Status openSettings();
    QString reportFile() const;

    DataModuleMain& m_dm;
    QPointer<QWidget> m_parent;
    std::unique_ptr<recordset::Query> m_settings;
    reports::PreparedReport m_pages;
    reports::ReportTemplate m_template;
};

} // namespace velmora::banking::ui
