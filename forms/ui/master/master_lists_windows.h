#pragma once
// The six master data lists. Each applies its descriptor (forms/master_lists.h) and
// creates its editor; the class name gives the window its layout.ini entry and its
// script file ("QDBFormListClientes.fs").

#include "forms/ui/qdbform_list.h"

namespace velmora::forms {

class TQDBFormListClientes : public TQDBFormList {
    Q_OBJECT
public:
    explicit TQDBFormListClientes(DataModuleMain& dm, QWidget* parent = nullptr);
};

class TQDBFormListProveedores : public TQDBFormList {
    Q_OBJECT
public:
    explicit TQDBFormListProveedores(DataModuleMain& dm, QWidget* parent = nullptr);
};

class TQDBFormListProductos : public TQDBFormList {
    Q_OBJECT
public:
    explicit TQDBFormListProductos(DataModuleMain& dm, QWidget* parent = nullptr);
};

class TQDBFormListFormasPago : public TQDBFormList {
    Q_OBJECT
public:
    explicit TQDBFormListFormasPago(DataModuleMain& dm, QWidget* parent = nullptr);
};

class TQDBFormListPaises : public TQDBFormList {
    Q_OBJECT
public:
    explicit TQDBFormListPaises(DataModuleMain& dm, QWidget* parent = nullptr);
};

class TQDBFormListProvincias : public TQDBFormList {
    Q_OBJECT
public:
    explicit TQDBFormListProvincias(DataModuleMain& dm, QWidget* parent = nullptr);
};

} // namespace velmora::forms
