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
    return !(cfg.isOpen() && cfg.has(QStringLiteral("NoVistaPrevia")) && cfg.flag(QStringLiteral("NoVistaPrevia")));
}

ReceiptPrinter::ReceiptPrinter(DataModuleMain& dm, QWidget* parent) : m_dm(dm), m_parent(parent) {}

ReceiptPrinter::~ReceiptPrinter() = default;

Status ReceiptPrinter::openSettings()
{
    if (m_settings)
        return Status::success();
    Result<std::unique_ptr<recordset::Query>> settings = reports::ReportService(m_dm).openSettingsRecord();
    if (!settings)
        return settings.error();
    m_settings = std::move(*settings);
    return Status::success();
}

Result<ReceiptPrinter::Outcome> ReceiptPrinter::run(recordset::RecordSet& receipt, bool preview, bool printDialog)
{
    if (Status s = openSettings(); !s)
        return s.error();
    const QString file = reports::templateFile(m_dm.sPath, kReceiptReport);
    const QList<recordset::RecordSet*> datasets{m_settings.get(), &receipt};
    if (preview) {
        Error error;
        reports::qPreview(m_dm, file, QString(), QString(), true, 2, datasets, false, &error);
        if (!error.text.isEmpty() || !error.detail.isEmpty())
            return error;
        return Outcome::Done;
    }

    reports::ReportTemplate loaded;
    Result<reports::PreparedReport> pages = reports::ReportService(m_dm).prepare(file, datasets, &loaded);
    if (!pages)
        return pages.error();
    reports::ui::TFormPreview printing(m_dm, m_parent);
    printing.Initialize(m_dm.sSQLEmail, m_dm.sPath);
    const int pageCount = pages->pageCount();
    printing.setReport(std::move(*pages), std::move(loaded), file, QString(), {});
    if (!m_printer) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(m_dm.qLocalize(VTEXT("Recibo")));
        printer->setFromTo(1, qMax(1, pageCount));
        if (printDialog) {
            const reports::ui::PreviewDialogs dialogs = reports::ui::PreviewDialogs::standard(m_dm);
            if (!dialogs.printDialog(m_parent, *printer))
                return Outcome::Cancelled;
        }
        m_printer = std::move(printer);
    }
    if (Status s = printing.printTo(*m_printer); !s)
        return s.error();
    return Outcome::Done;
}

} // namespace velmora::banking::ui
