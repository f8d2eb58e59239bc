#pragma once
// The totals of the document editor: the document discount ("Descuento:"), the
// withholding ("IRPF:" percentage and amount, shown only when the document carries
// it), the three VAT groups under "Base Imponible", "% IVA" and "IVA", with "% RE" and
// "RE" beside them only when the document carries the surcharge, and "Total". Every
// amount is the stored column the document script keeps; only the two percentages
// are typed here.

#include <QWidget>

class QLabel;

namespace velmora::forms {
class DataSource;
class DBNumberEdit;
} // namespace velmora::forms

namespace velmora::documents::ui {

class DocumentTotalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit DocumentTotalsPanel(QWidget* parent = nullptr);

    void bind(forms::DataSource* header);
    void setIrpfShown(bool shown);
    void setReShown(bool shown);
    bool irpfShown() const;
    bool reShown() const;

    forms::DBNumberEdit* EditDescuento = nullptr;
    forms::DBNumberEdit* EditIRPF = nullptr;
    forms::DBNumberEdit* EditTotalIRPF = nullptr;
    forms::DBNumberEdit* EditTOTAL = nullptr;
    QLabel* LabelIRPF = nullptr;

    // What is being typed in the two percentages reaches the header.
    bool commit();

private:
    forms::DBNumberEdit* amount(const QString& field, const QString& item, bool readOnly);

    QList<QWidget*> m_reWidgets;
    QList<QWidget*> m_amounts;
};

} // namespace velmora::documents::ui
