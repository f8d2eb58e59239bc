#pragma once
// TFormRecibos ("Impresión de Recibos"): the receipts window, a modal dialog of three
// pages: "Recibos en facturas" (the due list and its receipts), "Imprimir recibo libre"
// and "SEPA". The SEPA page's tab shows only while that page is shown: "SEPA" of the
// list page opens it, leaving it for another page hides it again. Escape closes the
// window. It reads invoices and customers and never writes to the database.

#include <QDialog>

class QTabWidget;

namespace velmora {
class DataModuleMain;
}

namespace velmora::banking::ui {

class FreeReceiptPage;
class ReceiptsSearchPage;
class SepaPage;

class TFormRecibos : public QDialog {
    Q_OBJECT
public:
    explicit TFormRecibos(DataModuleMain& dm, QWidget* parent = nullptr);

    QTabWidget* PageControl = nullptr;
    ReceiptsSearchPage* TabSheetRecibos = nullptr;
    FreeReceiptPage* TabSheetReciboLibre = nullptr;
    SepaPage* TabSheetSEPA = nullptr;

    // What "SEPA" of the list page does.
    void showSepaPage();
    bool sepaTabVisible() const;

private:
    DataModuleMain& m_dm;
};

} // namespace velmora::banking::ui
