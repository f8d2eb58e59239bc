#pragma once
// The page "Recibos en facturas" of the receipts window: the search criteria (payment
// method with "Pendientes" / "Todos" / "Pagados", customer, dates), "Buscar
// vencimientos", the due list with its marks, count and sum, and the commands:
// "Imprimir" prints a receipt for every marked invoice, "SEPA" leads to the SEPA page,
// "Cancelar" closes the window.

#include "banking/receipt_list.h"
#include "data/result.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace velmora {
class DataModuleMain;
namespace recordset {
class RecordSet;
}
namespace forms {
class DataSource;
class DBDateEdit;
class DBLookupComboBox;
} // namespace forms
} // namespace velmora

namespace velmora::banking::ui {

class ReceiptListModel;

class ReceiptsSearchPage : public QWidget {
    Q_OBJECT
public:
    explicit ReceiptsSearchPage(DataModuleMain& dm, QWidget* parent = nullptr);
    ~ReceiptsSearchPage() override;

    forms::DBLookupComboBox* LookupFormaPago = nullptr;
    QRadioButton* RadioButtonPendientes = nullptr;
    QRadioButton* RadioButtonTodos = nullptr;
    QRadioButton* RadioButtonPagados = nullptr;
    forms::DBLookupComboBox* LookupCliente = nullptr;
    forms::DBDateEdit* DateEditInicial = nullptr;
    forms::DBDateEdit* DateEditFinal = nullptr;
    QPushButton* ButtonBuscar = nullptr;
    QPushButton* ButtonMarcarTodos = nullptr;
    QPushButton* ButtonDesmarcarTodos = nullptr;
    QTableView* GridVencimientos = nullptr;
    QLabel* LabelCuenta = nullptr;
    QLabel* LabelSuma = nullptr;
    QPushButton* ButtonImprimir = nullptr;
    QPushButton* ButtonSEPA = nullptr;
    QCheckBox* CheckBoxVistaPrevia = nullptr;
    QPushButton* ButtonCancelar = nullptr;

    // The criteria as the controls hold them.
    ReceiptCriteria criteria() const;
    const ReceiptList& list() const { return m_list; }

    // "Buscar vencimientos", "Marcar todos" / "Desmarcar todos", "Imprimir".
    void Buscar();
    void markAll(bool on);
    void Imprimir();

Q_SIGNALS:
    void sepaRequested();
    void cancelRequested();

private:
    QWidget* makeCriteria();
    QWidget* makeList();
    QLayout* makeCommands();
    void updateFooter();
    void showVistaPrevia();
    QString tr_(const QString& spanish) const;

    DataModuleMain& m_dm;
    ReceiptList m_list;
    std::unique_ptr<recordset::RecordSet> m_criteria;
    forms::DataSource* m_criteriaSource = nullptr;
    ReceiptListModel* m_model = nullptr;
};

} // namespace velmora::banking::ui
