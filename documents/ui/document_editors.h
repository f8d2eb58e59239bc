#pragma once
// The editors of the four kinds of document:
//  - TFormIngresos, sales invoices: the box "Rectificativa" (new invoices only) and
//    the group "Factura rectificativa" shown while it is checked, with the invoice to
//    correct (picked in a sales invoice list, which fills the corrective invoice) and
//    the reason;
//  - TFormGastos, purchase invoices: the supplier's own number ("Factura:"), no
//    "Imprimir";
//  - TFormPresupuestos, quotes: the box "Facturado";
//  - TFormIngresosProgramados, scheduled invoices: numbered under "Código:", no date
//    and no "Imprimir", and the group "Periodicidad" (the day of the month, the twelve
//    months, the date of the next invoice and a button that marks every month).

#include "documents/ui/document_editor.h"

class QSpinBox;

namespace velmora::documents::ui {

class TFormIngresos : public TFormFacturacion {
    Q_OBJECT
public:
    explicit TFormIngresos(DataModuleMain& dm, QWidget* parent = nullptr);

    forms::DBCheckBox* CheckRectificativa = nullptr;
    forms::DBTextEdit* EditRectificada = nullptr;
    QToolButton* ButtonRectificar = nullptr;
    forms::DBTextEdit* EditMotivo = nullptr;

    // The button beside "Número a rectificar:": an invoice picked in a sales invoice
    // list fills this one as its corrective invoice.
    void pickInvoiceToCorrect();
    // The picker (tests answer it without a modal window): the key chosen, or none.
    using InvoicePicker = std::function<std::optional<QString>(QWidget* parent)>;
    static void setInvoicePicker(InvoicePicker picker);

protected:
    void showKind() override;
    void headerChanged(const QString& column) override;

private:
    void updateCorrective();
    LayoutGroup* m_corrective = nullptr;
};

class TFormGastos : public TFormFacturacion {
    Q_OBJECT
public:
    explicit TFormGastos(DataModuleMain& dm, QWidget* parent = nullptr);
    forms::DBTextEdit* EditFacturaProveedor = nullptr;
};

class TFormPresupuestos : public TFormFacturacion {
    Q_OBJECT
public:
    explicit TFormPresupuestos(DataModuleMain& dm, QWidget* parent = nullptr);
    forms::DBCheckBox* CheckFacturado = nullptr;
};

class TFormIngresosProgramados : public TFormFacturacion {
    Q_OBJECT
public:
    explicit TFormIngresosProgramados(DataModuleMain& dm, QWidget* parent = nullptr);

    QSpinBox* SpinDiaEmision = nullptr;
    QList<forms::DBCheckBox*> CheckMeses;
    forms::DBDateEdit* EditProximaFactura = nullptr;
    QPushButton* ButtonTodosLosMeses = nullptr;

protected:
    void showKind() override;
    void headerChanged(const QString& column) override;

private:
    void showDay();
};

} // namespace velmora::documents::ui
