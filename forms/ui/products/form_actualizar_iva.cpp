/*
 * Asks for the current and the new general, reduced and super-reduced VAT rates and replaces them
 * across the products. Each row shows the configured current rate beside a proposed new one;
 * Actualizar checks all six values and then hands them to runProductTool with the confirmation
 * question and a task that runs updateProductVat.
 */
#include "forms/ui/products/form_actualizar_iva.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/ui/main_config.h"
#include "forms/ui/products/product_tool_support.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::forms {

namespace {

// One VAT rate row: its shown caption, its configuration column, the suffix of its controls'
// object names, and the new rate proposed for it.
struct RateRow {
    QString caption;
    QString column;
    QString name;
    double proposed;
};

// Valid for 0 to 2 only; the table is built on the first call and shared by the constructor and
// Actualizar.
const RateRow& rateRow(int i)
{
    static const RateRow rows[3] = {
        {VTEXT("General:"), QStringLiteral("IVAGeneral"), QStringLiteral("General"), 21},
        {VTEXT("Reducido:"), QStringLiteral("IVAReducido"), QStringLiteral("Reducido"), 10},
        {VTEXT("Superreducido:"), QStringLiteral("IVASuperReducido"), QStringLiteral("SuperReducido"), 4},
    };
    return rows[i];
}

} // namespace

TFormActualizarIVA::TFormActualizarIVA(DataModuleMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("FormActualizarIVA"));
    setWindowTitle(VTEXT("Actualizar IVA de productos"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    auto* current = new QLabel(VTEXT("IVA"), this);
    current->setObjectName(QStringLiteral("LabelIVA"));
    auto* next = new QLabel(VTEXT("Nuevo IVA"), this);
    next->setObjectName(QStringLiteral("LabelNuevoIVA"));
    grid->addWidget(current, 0, 1, Qt::AlignCenter);
    grid->addWidget(next, 0, 3, Qt::AlignCenter);
    const Configuration& cfg = dm.QueryConfiguracion();
    for (int i = 0; i < 3; ++i) {
        const RateRow& row = rateRow(i);
        auto* label = new QLabel(row.caption, this);
        label->setObjectName(QStringLiteral("Label") + row.name);
        EditIVA[i] = new PercentEdit(false, this);
        EditIVA[i]->setObjectName(QStringLiteral("EditIVA") + row.name);
        const QVariant stored = cfg.value(row.column);
        // A null or blank configured value leaves the edit empty; a stored "21" shows as 21.
        EditIVA[i]->setValue(stored.isNull() || stored.toString().trimmed().isEmpty()
                                 ? std::nullopt
                                 : std::optional<double>(stored.toDouble()));
        EditNuevoIVA[i] = new PercentEdit(false, this);
        EditNuevoIVA[i]->setObjectName(QStringLiteral("EditNuevoIVA") + row.name);
        // The proposed new rates are 21, 10 and 4.
        EditNuevoIVA[i]->setValue(row.proposed);
        label->setBuddy(EditIVA[i]);
        grid->addWidget(label, i + 1, 0);
        grid->addWidget(EditIVA[i], i + 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("»"), this), i + 1, 2);
        grid->addWidget(EditNuevoIVA[i], i + 1, 3);
    }

    // Its own row: the browser's "Actualizar" reloads a page ("Refresh"), this one writes.
    ButtonActualizar = addToolButtons(this, layout, VTEXT("Actualizar (IVA de productos)"));
    ButtonCancelar = findChild<QPushButton*>(QStringLiteral("ButtonCancelar"));
    connect(ButtonActualizar, &QPushButton::clicked, this, &TFormActualizarIVA::Actualizar);

    // Run last so it reaches every label: "IVA" and "Nuevo IVA" get EtiquetaIVA in place of "IVA".
    SetMainConfig(dm, this);
}

// Reads each row's current then new rate; the first edit whose checkedValue is empty ends the
// method before anything is asked or written.
void TFormActualizarIVA::Actualizar()
{
    std::array<VatRateChange, 3> rows;
    for (int i = 0; i < 3; ++i) {
        rows[i].column = rateRow(i).column;
        for (auto [edit, target] : {std::pair{EditIVA[i], &rows[i].current},
                                    std::pair{EditNuevoIVA[i], &rows[i].replacement}}) {
            const auto v = edit->checkedValue(m_dm);
            if (!v)
                return;
            *target = *v;
        }
    }
    // The column tells updateProductVat which configured rate each pair belongs to; decimals come
    // from runProductTool.
    runProductTool(m_dm, this,
                   VTEXT("Esta herramienta asigna un nuevo tipo de IVA a todos sus productos. ¿Está seguro que "
                         "desea continuar?."),
                   [this, &rows](Database& db, int decimals) {
                       return updateProductVat(db, m_dm.QueryConfiguracion(), rows, decimals);
                   });
}

} // namespace velmora::forms
