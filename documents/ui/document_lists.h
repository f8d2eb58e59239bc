#pragma once
// The document lists of the ribbon: sales invoices (with the "Copia", "Duplicado" and
// "Original" drop-downs of "Imprimir" and "Enviar"), purchase invoices, quotes (with
// "Facturar") and scheduled invoices. Each is registered by its class name.

#include "documents/ui/document_list_window.h"

namespace velmora::documents::ui {

class TQDBFormListIngresos : public TQDBFormListFacturacion {
    Q_OBJECT
public:
    explicit TQDBFormListIngresos(DataModuleMain& dm, QWidget* parent = nullptr);

    QAction* ActionImprimirCopia = nullptr;
    QAction* ActionImprimirDuplicado = nullptr;
    QAction* ActionImprimirOriginal = nullptr;
    QAction* ActionEnviarCopia = nullptr;
    QAction* ActionEnviarDuplicado = nullptr;
    QAction* ActionEnviarOriginal = nullptr;

protected:
    void addKindColumns(forms::GridColumns& columns) override;
};

class TQDBFormListGastos : public TQDBFormListFacturacion {
    Q_OBJECT
public:
    explicit TQDBFormListGastos(DataModuleMain& dm, QWidget* parent = nullptr);

protected:
    void addKindColumns(forms::GridColumns& columns) override;
};

class TQDBFormListPresupuestos : public TQDBFormListFacturacion {
    Q_OBJECT
public:
    explicit TQDBFormListPresupuestos(DataModuleMain& dm, QWidget* parent = nullptr);

    QAction* ActionFacturar = nullptr;
    // "Facturar": the sales invoice of the focused quote, the quote marked invoiced,
    // both in one transaction.
    void Facturar();

protected:
    void addKindColumns(forms::GridColumns& columns) override;
    void updateKindActions() override;
};

class TQDBFormListIngresosProgramados : public TQDBFormListFacturacion {
    Q_OBJECT
public:
    explicit TQDBFormListIngresosProgramados(DataModuleMain& dm, QWidget* parent = nullptr);
};

} // namespace velmora::documents::ui
