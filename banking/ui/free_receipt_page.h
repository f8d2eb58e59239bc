#pragma once
// The page "Imprimir recibo libre" of the receipts window: one receipt typed by hand
// (number, amount, date, customer, address, tax number, bank and account) printed with
// the receipt report by "&Ver". Choosing a customer by name fills in its data; a name
// that is no customer's is kept as typed, with the other fields as they are.

#include "data/result.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QPushButton;

namespace velmora {
class DataModuleMain;
namespace recordset {
class RecordSet;
}
namespace forms {
class DataSource;
class DBDateEdit;
class DBNumberEdit;
class DBTextEdit;
} // namespace forms
} // namespace velmora

namespace velmora::banking::ui {

class FreeReceiptPage : public QWidget {
    Q_OBJECT
public:
    explicit FreeReceiptPage(DataModuleMain& dm, QWidget* parent = nullptr);
    ~FreeReceiptPage() override;

    forms::DBTextEdit* EditNumero = nullptr;
    forms::DBNumberEdit* EditImporte = nullptr;
    forms::DBDateEdit* DateEditFecha = nullptr;
    QComboBox* ComboBoxCliente = nullptr;
    forms::DBTextEdit* EditDireccion = nullptr;
    forms::DBTextEdit* EditCodigoPostal = nullptr;
    forms::DBTextEdit* EditCiudad = nullptr;
    forms::DBTextEdit* EditProvincia = nullptr;
    forms::DBTextEdit* EditNIF = nullptr;
    forms::DBTextEdit* EditEntidad = nullptr;
    forms::DBTextEdit* EditIBAN = nullptr;
    QPushButton* ButtonVer = nullptr;
    QPushButton* ButtonCancelar = nullptr;

    // The receipt record (dataset 2 of the report).
    recordset::RecordSet* receipt() const { return m_receipt.get(); }

    // Takes the customer name shown in "Cliente:" (what choosing or leaving it does).
    void chooseCustomer(const QString& name);
    // "&Ver".
    void Ver();

Q_SIGNALS:
    void cancelRequested();

private:
    forms::DBTextEdit* textEdit(const char* name, const QString& field);
    void reportError(const Error& error);

    DataModuleMain& m_dm;
    std::unique_ptr<recordset::RecordSet> m_receipt;
    forms::DataSource* m_source = nullptr;
};

} // namespace velmora::banking::ui
