/*
 * Registers under the class name "TFormRecibos" a factory that builds that window on the given
 * data module, parented to the owner only when the owner is a widget.
 */
#include "banking/ui/register_banking_windows.h"

#include "banking/ui/form_recibos.h"
#include "data/data_module.h"
#include "data/services/class_registry.h"

namespace velmora::banking::ui {

void registerBankingWindows(DataModuleMain& dm)
{
    // The factory keeps only this pointer, so the data module must outlive every window the
    // registry creates later.
    DataModuleMain* module = &dm;
    RegisterClass(QStringLiteral("TFormRecibos"), [module](QObject* owner) -> QObject* {
        return new TFormRecibos(*module, qobject_cast<QWidget*>(owner));
    });
}

} // namespace velmora::banking::ui
