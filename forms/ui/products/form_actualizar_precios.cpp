/*
 * Builds the margin dialog and runs it. The constructor lays out one signed percentage box with
 * its hint and the shared tool buttons. Actualizar reads the box and hands the price change to
 * runProductTool, which confirms, writes, refreshes the product views and closes the dialog.
 */
#include "forms/ui/products/form_actualizar_precios.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/product_tools.h"
#include "forms/ui/main_config.h"
#include "forms/ui/products/product_tool_support.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::forms {

TFormActualizarPrecios::TFormActualizarPrecios(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormActualizarPrecios"));
    setWindowTitle(VTEXT("Actualizar precios"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto* label = new QLabel(VTEXT("Nuevo margen:"), this);
    label->setObjectName(QStringLiteral("LabelMargen"));
    EditMargen = new PercentEdit(true, this);
    EditMargen->setObjectName(QStringLiteral("EditMargen"));
    label->setBuddy(EditMargen);
    auto* hint = new QLabel(VTEXT("(número negativo reduce el precio)."), this);
    hint->setObjectName(QStringLiteral("LabelNegativo"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(EditMargen, 0, 1);
    grid->addWidget(hint, 1, 1);

    ButtonActualizar = addToolButtons(this, layout, VTEXT("&Actualizar"));
    // addToolButtons returns only the run button, so the cancel button is found again by the
    // object name it gave it.
    ButtonCancelar = findChild<QPushButton*>(QStringLiteral("ButtonCancelar"));
    connect(ButtonActualizar, &QPushButton::clicked, this, &TFormActualizarPrecios::Actualizar);

    SetMainConfig(dm, this);
}

void TFormActualizarPrecios::Actualizar()
{
    // The outer optional is empty only for a refused text, after the error is shown and the box
    // refocused; an empty box gives an engaged optional holding nullopt.
    const auto margin = EditMargen->checkedValue(m_dm);
    if (!margin)
        return;
    runProductTool(m_dm, this,
                   VTEXT("Esta herramienta aumenta o disminuye el precio de los productos. ¿Está seguro que "
                         "desea continuar?. "),
                   [&margin](Database& db, int decimals) {
                       // An empty box becomes a 0 % margin. Capturing margin by reference holds
                       // because runProductTool calls the change before Actualizar returns.
                       return updateProductPrices(db, margin->value_or(0.0), decimals);
                   });
}

} // namespace velmora::forms
