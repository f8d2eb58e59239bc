#pragma once
// TFormProductos: the editor of the products list. Code and name, the description in
// its own panel (rich text with its toolbars, or plain), and the price, VAT, discount
// and retail price ("PVP:"), which follow each other as they are typed: a price, VAT
// or discount gives the retail price, a retail price gives the price back.

#include "forms/ui/master/master_editors.h"

namespace velmora::forms {

class DBNumberEdit;
class ProductDescriptionPanel;
class ProductPriceLink;

class TFormProductos : public MasterEditor {
    Q_OBJECT
public:
    explicit TFormProductos(DataModuleMain& dm, QWidget* parent = nullptr);

    ProductDescriptionPanel* PanelDescripcion = nullptr;
    DBNumberEdit* EditPrecio = nullptr;
    DBNumberEdit* EditIVA = nullptr;
    DBNumberEdit* EditDescuento = nullptr;
    DBNumberEdit* EditTOTAL = nullptr;

protected:
    // The prices follow each other only while the user edits: not while the list
    // loads or copies the record before showing the editor.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    DBNumberEdit* addPrice(LayoutGroup* group, const QString& field, const QString& caption, const QString& item);

    ProductPriceLink* m_prices = nullptr;
};

} // namespace velmora::forms
