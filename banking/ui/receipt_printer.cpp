/*
 * Runs the receipt report either as a modal preview or into a job that gathers the pages of
 * several receipts and prints them together. The settings record is opened once for each printer
 * object and serves as the first dataset of every run. add appends prepared pages and keeps the
 * first receipt's template, and print hands pages and template to a preview form used only to
 * print, then empties the job.
 */
#include "banking/ui/receipt_printer.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/recordset/query.h"
#include "reports/report_files.h"
#include "reports/report_service.h"
#include "reports/ui/form_preview.h"

#include <QPrinter>

namespace velmora::banking::ui {

namespace {
const QString kReceiptReport = QStringLiteral("16");
}

bool companyPreviews(DataModuleMain& dm)
{
    const Configuration& cfg = dm.QueryConfiguracion();
    // Preview is on unless the configuration is open, has NoVistaPrevia, and that flag is set; a
    // closed configuration or a missing field both mean preview.
    return !(cfg.isOpen() && cfg.has(QStringLiteral("NoVistaPrevia")) && cfg.flag(QStringLiteral("NoVistaPrevia")));
}

ReceiptPrinter::ReceiptPrinter(DataModuleMain& dm, QWidget* parent) : m_dm(dm), m_parent(parent) {}

ReceiptPrinter::~ReceiptPrinter() = default;

QString ReceiptPrinter::reportFile() const { return reports::templateFile(m_dm.sPath, kReceiptReport); }

Status ReceiptPrinter::openSettings()
{
    // Opened on the first preview or add and kept for the object's lifetime.
    if (m_settings)
        return Status::success();
    Result<std::unique_ptr<recordset::Query>> settings = reports::ReportService(m_dm).openSettingsRecord();
    if (!settings)
        return settings.error();
    m_settings = std::move(*settings);
    return Status::success();
}

Status ReceiptPrinter::preview(recordset::RecordSet& receipt)
{
    if (Status s = openSettings(); !s)
        return s;
    Error error;
    reports::qPreview(m_dm, reportFile(), QString(), QString(), true, 2, {m_settings.get(), &receipt}, false, &error);
    // qPreview reports failure only through the error out-parameter; an error with empty text and
    // empty detail counts as success.
    if (!error.text.isEmpty() || !error.detail.isEmpty())
        return error;
    return Status::success();
}

Status ReceiptPrinter::add(recordset::RecordSet& receipt)
{
    if (Status s = openSettings(); !s)
        return s;
    reports::ReportTemplate loaded;
    Result<reports::PreparedReport> pages =
        reports::ReportService(m_dm).prepare(reportFile(), {m_settings.get(), &receipt}, &loaded);
    if (!pages)
        return pages.error();
    // The name and template come from the first receipt only, and later receipts add pages alone,
    // since every run uses the same report file.
    if (m_pages.pages.empty()) {
        m_pages.name = pages->name;
        m_template = std::move(loaded);
    }
    for (reports::PreparedPage& page : pages->pages)
        m_pages.pages.push_back(std::move(page));
    return Status::success();
}

Result<ReceiptPrinter::Outcome> ReceiptPrinter::print(bool printDialog)
{
    // An empty job counts as printed and opens no printer dialog.
    if (m_pages.pages.empty())
        return Outcome::Printed;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_dm.qLocalize(VTEXT("Recibos")));
    printer.setFromTo(1, m_pages.pageCount());
    if (printDialog) {
        const reports::ui::PreviewDialogs dialogs = reports::ui::PreviewDialogs::standard(m_dm);
        if (!dialogs.printDialog(m_parent, printer))
            return Outcome::Cancelled;
    }
    reports::ui::TFormPreview printing(m_dm, m_parent);
    printing.Initialize(m_dm.sSQLEmail, m_dm.sPath);
    printing.setReport(std::move(m_pages), std::move(m_template), reportFile(), kReceiptReport, {});
    // The job is emptied after the hand-off, so a second print with nothing added prints nothing.
    m_pages = {};
    m_template = {};
    if (Status s = printing.printTo(printer); !s)
        return s.error();
    return Outcome::Printed;
}

} // namespace velmora::banking::ui
