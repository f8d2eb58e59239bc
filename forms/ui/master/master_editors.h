#pragma once
// The editors of the master tables. Every control is bound to DataSourceMaster (the
// list lends it ClientDataSetMaster) and sits in the layout control, so that the user
// may rearrange them and the arrangement is kept per class.

#include "forms/ui/qdbform.h"

class QLabel;

namespace velmora::forms {

class DBComboBox;
class DBTextEdit;
class LayoutGroup;

// Builds labelled items bound to DataSourceMaster.
class MasterEditor : public TQDBForm {
    Q_OBJECT
public:
    explicit MasterEditor(DataModuleMain& dm, QWidget* parent = nullptr);

protected:
    // A text item "DBEdit<field>" in `group`.
    DBTextEdit* addText(LayoutGroup* group, const QString& field, const QString& caption);
    QWidget* addNumber(LayoutGroup* group, const QString& field, const QString& caption, const QString& item);
    QWidget* addCheck(LayoutGroup* group, const QString& field, const QString& text);
    QWidget* addDate(LayoutGroup* group, const QString& field, const QString& caption);
    QWidget* addMemo(LayoutGroup* group, const QString& field, const QString& caption);
    QWidget* addLink(LayoutGroup* group, const QString& field, const QString& caption);
    QWidget* addLookup(LayoutGroup* group, const QString& field, const QString& caption, const QString& queryName,
                       const QString& keyField, const QString& listField);
    // Finishes the window: buttons and configuration.
    void finish(const QString& caption);
};

// Customers and suppliers: the arrangement of both, with the account check, the
// country and province drop-downs and the company's country for new records.
class PartyEditor : public MasterEditor {
    Q_OBJECT
public:
    PartyEditor(DataModuleMain& dm, bool customer, QWidget* parent = nullptr);

    QLabel* LabelIBANValido = nullptr;  // the validity mark
    DBTextEdit* EditNumeroCuenta = nullptr;
    QLabel* LabelNIFValido = nullptr;   // shown beside a valid NIF, NIE or CIF
    DBTextEdit* EditNIF = nullptr;
    DBComboBox* ComboPais = nullptr;
    DBComboBox* ComboProvincia = nullptr;

    // Leaving the account field: BIC and bank from the bank list, then the mark.
    void validateAccount();
    // The country chosen: the countries query moves to it and the provinces follow.
    void countryChosen(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateMark();
    void updateNifMark();
    void reloadCountries();
    void reloadProvinces();
    bool m_customer;
};

class TQDBFormClientes : public PartyEditor {
    Q_OBJECT
public:
    explicit TQDBFormClientes(DataModuleMain& dm, QWidget* parent = nullptr) : PartyEditor(dm, true, parent) {}
};

class TQDBFormProveedores : public PartyEditor {
    Q_OBJECT
public:
    explicit TQDBFormProveedores(DataModuleMain& dm, QWidget* parent = nullptr) : PartyEditor(dm, false, parent) {}
};

class TQDBFormFormasPago : public MasterEditor {
    Q_OBJECT
public:
    explicit TQDBFormFormasPago(DataModuleMain& dm, QWidget* parent = nullptr);
};

class TQDBFormPaises : public MasterEditor {
    Q_OBJECT
public:
    explicit TQDBFormPaises(DataModuleMain& dm, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

class TQDBFormProvincias : public MasterEditor {
    Q_OBJECT
public:
    explicit TQDBFormProvincias(DataModuleMain& dm, QWidget* parent = nullptr);
};

} // namespace velmora::forms
