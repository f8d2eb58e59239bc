/*
 * Registers factories that build the batch print and batch mail dialogs for the DataModuleMain
 * passed in, each under two class names. The owner becomes the dialog's parent only when it is a
 * QWidget; otherwise qobject_cast yields null and the dialog has no parent.
 */
#include "reports/batch/ui/register_batch_windows.h"

#include "data/services/class_registry.h"
#include "reports/batch/ui/form_enviar.h"
#include "reports/batch/ui/form_imprimir.h"

namespace velmora::reports::ui {

void registerBatchWindows(DataModuleMain& dm)
{
    DataModuleMain* module = &dm;
    const ClassFactory printing = [module](QObject* owner) -> QObject* {
        return new TFormImprimir(*module, qobject_cast<QWidget*>(owner));
    };
    const ClassFactory mailing = [module](QObject* owner) -> QObject* {
        return new TFormEnviar(*module, qobject_cast<QWidget*>(owner));
    };
    RegisterClass(QStringLiteral("TFormImprimirN"), printing);
    RegisterClass(QStringLiteral("TFormImprimir"), printing);
    RegisterClass(QStringLiteral("TFormEnviarN"), mailing);
    RegisterClass(QStringLiteral("TFormEnviar"), mailing);
}

} // namespace velmora::reports::ui
