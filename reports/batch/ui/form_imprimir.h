#pragma once
// TFormImprimir: "Impresión múltiple". Every sales invoice, quote or purchase invoice
// of the filter printed straight to the printer, the chosen number of copies each.
// The rules are printBatch's (reports/batch/batch_printing.h).

#include "reports/batch/batch_filter.h"

#include <QDialog>

#include <functional>
#include <memory>

class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace velmora {
class DataModuleMain;
}

namespace velmora::reports::ui {

class BatchFilterFields;

class TFormImprimir : public QDialog {
    Q_OBJECT
public:
    explicit TFormImprimir(DataModuleMain& dm, QWidget* parent = nullptr);

    // The printer each copy goes to; by default the system's default printer, no dialog.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>(const QString& documentName)>;
    void setPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }

    BatchFilter filter() const;

    QRadioButton* RadioVentas = nullptr;
    QRadioButton* RadioPresupuestos = nullptr;
    QRadioButton* RadioCompras = nullptr;
    BatchFilterFields* Fields = nullptr;
    QSpinBox* SpinCopias = nullptr;
    QPushButton* ButtonAceptar = nullptr;

    void ButtonAceptarClick();

private:
    QString tr_(const QString& text) const;
    DataModuleMain& m_dm;
    PrinterFactory m_printerFactory;
};

} // namespace velmora::reports::ui
