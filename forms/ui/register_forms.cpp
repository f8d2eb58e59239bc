/*
 * Binds the class name of each list window, editor and product tool in the class registry to a
 * factory that builds that class on the data module given here. The factory parents the new window
 * to the requesting owner when that owner is a widget. registerFormWindows must run before
 * anything looks one of these names up.
 */
#include "forms/ui/register_forms.h"

#include "data/data_module.h"
#include "data/services/class_registry.h"
#include "forms/ui/master/master_editors.h"
#include "forms/ui/products/form_actualizar_iva.h"
#include "forms/ui/products/form_actualizar_precios.h"
#include "forms/ui/products/form_productos.h"
#include "forms/ui/master/master_lists_windows.h"

namespace velmora::forms {

namespace {

template <class Window>
void registerWindow(DataModuleMain& dm, const char* className)
{
    // The lambda keeps the module's address, not a copy, so dm must outlive every window the
    // registry later creates through these factories.
    DataModuleMain* module = &dm;
    // qobject_cast yields null for an owner that is not a widget, so such a window is created
    // without a parent.
    RegisterClass(QString::fromLatin1(className),
                  [module](QObject* owner) -> QObject* { return new Window(*module, qobject_cast<QWidget*>(owner)); });
}

} // namespace

void registerFormWindows(DataModuleMain& dm)
{
    registerWindow<TQDBFormListClientes>(dm, "TQDBFormListClientes");
    registerWindow<TQDBFormListProveedores>(dm, "TQDBFormListProveedores");
    registerWindow<TQDBFormListProductos>(dm, "TQDBFormListProductos");
    registerWindow<TQDBFormListFormasPago>(dm, "TQDBFormListFormasPago");
    registerWindow<TQDBFormListPaises>(dm, "TQDBFormListPaises");
    registerWindow<TQDBFormListProvincias>(dm, "TQDBFormListProvincias");
    registerWindow<TQDBFormClientes>(dm, "TQDBFormClientes");
    registerWindow<TQDBFormProveedores>(dm, "TQDBFormProveedores");
    registerWindow<TQDBFormFormasPago>(dm, "TQDBFormFormasPago");
    registerWindow<TQDBFormPaises>(dm, "TQDBFormPaises");
    registerWindow<TQDBFormProvincias>(dm, "TQDBFormProvincias");
    registerWindow<TFormProductos>(dm, "TFormProductos");
    // The product tools of the main window's commands.
    registerWindow<TFormActualizarIVA>(dm, "TFormActualizarIVA");
    registerWindow<TFormActualizarPrecios>(dm, "TFormActualizarPrecios");
}

} // namespace velmora::forms
