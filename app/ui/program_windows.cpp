#include "app/ui/program_windows.h"

#include "agenda/ui/agenda_services.h"
#include "app/core/main_commands.h"
#include "app/ui/accessories/calculator_window.h"
#include "app/ui/accessories/calendar_window.h"
#include "app/ui/accessories/notes_window.h"
#include "app/ui/accessories/web_browser_window.h"
#include "banking/ui/register_banking_windows.h"
#include "data/data_module.h"
#include "data/services/class_registry.h"
#include "documents/ui/register_document_windows.h"
#include "forms/ui/register_forms.h"
#include "reports/batch/ui/register_batch_windows.h"
#include "reports/ui/parameter_form.h"
#include "reports/ui/register_report_windows.h"

namespace velmora {

void registerAccessoryWindows(DataModuleMain& dm)
{
    // Previews and direct printing of every report go through the report windows.
    reports::ui::registerReportWindows(dm);
    // The list windows of the master data and their editors.
    forms::registerFormWindows(dm);
    // The receipts window with its SEPA page.
    banking::ui::registerBankingWindows(dm);
    // Batch printing and batch mailing of documents.
    reports::ui::registerBatchWindows(dm);
    // The document lists and editors, and the record picker of the document script.
    documents::ui::registerDocumentWindows(dm);
    // The parameter form of the report commands; they build it on their report's name.
    DataModuleMain* module = &dm;
    RegisterClass(QStringLiteral("TQFormInforme"), [module](QObject* owner) -> QObject* {
        return new reports::ui::TQFormInforme(*module, qobject_cast<QWidget*>(owner));
    });
    RegisterClass(QStringLiteral("TFormCalculadora"),
                  [](QObject* owner) -> QObject* { return new CalculatorWindow(qobject_cast<QWidget*>(owner)); });
    RegisterClass(QStringLiteral("TFormCalendario"),
                  [](QObject* owner) -> QObject* { return new CalendarWindow(qobject_cast<QWidget*>(owner)); });
    // The agenda window "Agenda y avisos".
    agenda::ui::registerAgendaWindows(dm);
    RegisterClass(QStringLiteral("TFormNotas"), [module](QObject* owner) -> QObject* {
        return new NotesWindow(*module, qobject_cast<QWidget*>(owner));
    });
    RegisterClass(QStringLiteral("TFormQExplorer"), [module](QObject* owner) -> QObject* {
        return new WebBrowserWindow([module](const QString& t) { return module->qLocalize(t); },
                                    MakerAddresses::load(module->sPath).homePage,
                                    qobject_cast<QWidget*>(owner));
    });
}

} // namespace velmora
