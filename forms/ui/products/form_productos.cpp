/*
 * Builds the product editor on MasterEditor: text fields for code and name, a
 * ProductDescriptionPanel bound to Descripcion, and a horizontal group of four number edits. A
 * ProductPriceLink on DataSourceMaster keeps price, VAT, discount and retail price consistent.
 * addPrice forwards each keystroke in those edits to the link, which only acts between showEvent
 * and hideEvent. Write failures from the link are shown as error messages.
 */
#include "forms/ui/products/form_productos.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/product_prices.h"
#include "forms/ui/db_number_edit.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/products/product_description_panel.h"
#include "forms/ui/rich_text_edit.h"

namespace velmora::forms {

TFormProductos::TFormProductos(DataModuleMain& dm, QWidget* parent) : MasterEditor(dm, parent)
{
    setObjectName(QStringLiteral("FormProductos"));
    // The lambda reads the money decimals from the configuration whenever the link calls it, not
    // once here.
    m_prices = new ProductPriceLink([&dm] { return configuredMoneyDecimals(dm.QueryConfiguracion()); }, this);
    m_prices->setDataSource(DataSourceMaster);
    // The link starts switched off; showEvent turns it on.
    m_prices->setFollowing(false);
    connect(m_prices, &ProductPriceLink::writeFailed, this,
            [this](const Error& error) { showErrorMessage(dataModule(), this, error); });

    LayoutControl* lc = dxLayoutControl;
    LayoutGroup* root = lc->root();
    addText(root, QStringLiteral("ID_PRODUCTOS"), VTEXT("Código:"));
    addText(root, QStringLiteral("Nombre"), VTEXT("Nombre:"));

    PanelDescripcion = new ProductDescriptionPanel(dm);
    PanelDescripcion->bind(DataSourceMaster, QStringLiteral("Descripcion"));
    PanelDescripcion->setMinimumHeight(220);
    lc->addItem(root, QStringLiteral("LayoutItemDescripcion"), PanelDescripcion, VTEXT("Descripción:"));

    LayoutGroup* prices =
        lc->addGroup(root, QStringLiteral("LayoutGroupPrecios"), QString(), Qt::Horizontal, false);
    EditPrecio = addPrice(prices, ProductPriceLink::kPrice, VTEXT("Precio:"), QStringLiteral("qMoney"));
    EditIVA = addPrice(prices, ProductPriceLink::kVat, VTEXT("IVA:"), QStringLiteral("qPercent2d"));
    EditDescuento = addPrice(prices, ProductPriceLink::kDiscount, VTEXT("Descuento:"), QStringLiteral("qPercent2d"));
    EditTOTAL = addPrice(prices, ProductPriceLink::kRetail, VTEXT("PVP:"), QStringLiteral("qMoneyTotal"));
    finish(VTEXT("Producto/servicio"));
}

void TFormProductos::showEvent(QShowEvent* event)
{
    // The base show step runs first, so whatever MasterEditor loads while showing is done before
    // the link starts following.
    MasterEditor::showEvent(event);
    m_prices->setFollowing(true);
}

void TFormProductos::hideEvent(QHideEvent* event)
{
    // Switched off before the base hide step, so nothing the base does on hiding recomputes
    // prices.
    m_prices->setFollowing(false);
    MasterEditor::hideEvent(event);
}

DBNumberEdit* TFormProductos::addPrice(LayoutGroup* group, const QString& field, const QString& caption,
                                       const QString& item)
{
    // A refused value is reported by the window, as for every data control.
    auto* edit = static_cast<DBNumberEdit*>(addNumber(group, field, caption, item));
    // The other price follows each keystroke; a text that is not (yet) a number
    // leaves it as it was, and the edit reports it when it is left.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, field](const QString& text) {
        auto value = parseNumber(edit->numberFormat(), text);
        if (!value)
            return;
        // field is the link's key for the price typed (kPrice, kVat, kDiscount or kRetail), which
        // tells the link what to recompute from the value.
        if (Status s = m_prices->valueTyped(field, *value); !s.ok())
            showErrorMessage(dataModule(), this, s.error());
    });
    return edit;
}

} // namespace velmora::forms
