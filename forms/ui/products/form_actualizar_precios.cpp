#include "forms/ui/products/form_actualizar_precios.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/product_prices.h"
#include "forms/product_tools.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/main_config.h"
#include "forms/ui/products/product_tool_support.h"

#include <QGridLayout>
#include <QHBoxLayout>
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

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonActualizar = new QPushButton(VTEXT("&Actualizar"), this);
    ButtonActualizar->setObjectName(QStringLiteral("ButtonActualizar"));
    ButtonActualizar->setDefault(true);
    ButtonCancelar = new QPushButton(VTEXT("Cancelar"), this);
    ButtonCancelar->setObjectName(QStringLiteral("ButtonCancelar"));
    buttons->addWidget(ButtonActualizar);
    buttons->addWidget(ButtonCancelar);
    layout->addLayout(buttons);
    connect(ButtonActualizar, &QPushButton::clicked, this, &TFormActualizarPrecios::Actualizar);
    connect(ButtonCancelar, &QPushButton::clicked, this, &QDialog::reject);

    SetMainConfig(dm, this);
}

void TFormActualizarPrecios::Actualizar()
{
    const auto margin = EditMargen->value();
    if (!margin) {
        showErrorMessage(m_dm, this, margin.error());
        EditMargen->setFocus();
        EditMargen->selectAll();
        return;
    }
    if (showMessage(m_dm, this, MessageKind::Confirmation,
                    VTEXT("Esta herramienta aumenta o disminuye el precio de los productos. ¿Está seguro que "
                          "desea continuar?. "),
                    {}, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        != QMessageBox::Yes)
        return;
    Database* db = m_dm.connection();
    if (!db) {
        showErrorMessage(m_dm, this, Error(VTEXT("No hay conexión con la base de datos.")));
        return;
    }
    const Status s =
        updateProductPrices(*db, margin->value_or(0.0), configuredMoneyDecimals(m_dm.QueryConfiguracion()));
    if (!s.ok()) {
        showErrorMessage(m_dm, this, s.error());
        return;
    }
    refreshProductViews(m_dm, this);
    accept();
}

} // namespace velmora::forms
