#pragma once
// The page "SEPA" of the receipts window: presenter, NIF and suffix, creditor IBAN,
// presentation date, sequence type ("Adeudo:") and scheme ("Esquema:"), filled from
// the configuration when the page is opened. "Continuar" asks where to save the file
// and writes the direct-debit file of the marked invoices there; "Cancelar" goes back
// to the list.

#include "banking/sepa_request.h"
#include "data/result.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace velmora {
class DataModuleMain;
}

namespace velmora::banking::ui {

class SepaPage : public QWidget {
    Q_OBJECT
public:
    // `marked` gives the numbers of the marked invoices when "Continuar" is pressed.
    SepaPage(DataModuleMain& dm, std::function<QStringList()> marked, QWidget* parent = nullptr);

    QLineEdit* EditPresentador = nullptr;
    QLineEdit* EditNIF = nullptr;
    QLineEdit* EditSufijo = nullptr;
    QLineEdit* EditIBAN = nullptr;
    QDateEdit* DateEditPresentacion = nullptr;
    QComboBox* ComboBoxAdeudo = nullptr;
    QComboBox* ComboBoxEsquema = nullptr;
    QPushButton* ButtonContinuar = nullptr;
    QPushButton* ButtonCancelar = nullptr;

    // What the receipts window's "SEPA" does before showing the page: the values of the
    // configuration, today's date, "OOFF" and "COR1".
    Status fillFromConfiguration();
    // The request as the page's fields hold it (without invoices).
    SepaRequest request() const;
    // "Continuar".
    void Continuar();

Q_SIGNALS:
    void cancelRequested();

private:
    DataModuleMain& m_dm;
    std::function<QStringList()> m_marked;
    SepaRequest m_base; // what the page does not show: the company's country and BIC
};

} // namespace velmora::banking::ui
