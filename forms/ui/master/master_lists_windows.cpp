/*
 * Constructs the six master data lists; each constructor calls build with its own class name,
 * which names the window, selects its list descriptor and creates its editor as a child of the
 * list.
 */
#include "forms/ui/master/master_lists_windows.h"

#include "forms/ui/master/master_editors.h"
#include "forms/ui/products/form_productos.h"

namespace velmora::forms {

namespace {

// The object name drops the first character of the class name, so "TQDBFormListClientes" becomes
// "QDBFormListClientes"; the descriptor is looked up by the full class name.
template <class Editor>
void build(TQDBFormList& list, DataModuleMain& dm, const char* className)
{
    list.setObjectName(QString::fromLatin1(className).mid(1));
    list.applyDescriptor(*findMasterList(QString::fromLatin1(className)));
    list.setEditor(new Editor(dm, &list));
}

} // namespace

TQDBFormListClientes::TQDBFormListClientes(DataModuleMain& dm, QWidget* parent) : TQDBFormList(dm, parent)
{
    build<TQDBFormClientes>(*this, dm, "TQDBFormListClientes");
}

TQDBFormListProveedores::TQDBFormListProveedores(DataModuleMain& dm, QWidget* parent) : TQDBFormList(dm, parent)
{
    build<TQDBFormProveedores>(*this, dm, "TQDBFormListProveedores");
}

TQDBFormListProductos::TQDBFormListProductos(DataModuleMain& dm, QWidget* parent) : TQDBFormList(dm, parent)
{
    build<TFormProductos>(*this, dm, "TQDBFormListProductos");
}

TQDBFormListFormasPago::TQDBFormListFormasPago(DataModuleMain& dm, QWidget* parent) : TQDBFormList(dm, parent)
{
    build<TQDBFormFormasPago>(*this, dm, "TQDBFormListFormasPago");
}

TQDBFormListPaises::TQDBFormListPaises(DataModuleMain& dm, QWidget* parent) : TQDBFormList(dm, parent)
{
    build<TQDBFormPaises>(*this, dm, "TQDBFormListPaises");
}

TQDBFormListProvincias::TQDBFormListProvincias(DataModuleMain& dm, QWidget* parent) : TQDBFormList(dm, parent)
{
    build<TQDBFormProvincias>(*this, dm, "TQDBFormListProvincias");
}

} // namespace velmora::forms
