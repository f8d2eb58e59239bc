#include "app/ui/automatic_invoices_step.h"

#include "app/ui/message_box.h"
#include "data/data_module.h"
#include "documents/automatic_invoices.h"

#include <QApplication>

namespace velmora {

void issueAutomaticInvoices(DataModuleMain& dm, QWidget* parent)
{
    if (!dm.connected())
        return;
    // The ribbon is drawn before the database is busy.
    QApplication::processEvents();
    const auto localize = [&dm](const QString& t) { return dm.qLocalize(t); };
    const documents::AutomaticInvoicesReport report = documents::qAutomaticInvoices(*dm.connection());
    if (!report.issued.isEmpty())
        showInformation(dm, parent, documents::issuedInvoicesMessage(int(report.issued.size()), localize));
    // The templates that failed stay due and are issued at the next start.
    if (!report.failures.isEmpty())
        showError(dm, parent, documents::issueFailuresError(report.failures, localize));
}

} // namespace velmora
