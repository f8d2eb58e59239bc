#pragma once
// TFormActualizarIVA ("Actualizar IVA de productos"): three rows "General:",
// "Reducido:" and "Superreducido:", each with the configured rate (under "IVA"), "»"
// and the new rate (under "Nuevo IVA", starting at 21, 10 and 4). "Actualizar" asks
// for confirmation, then moves every product to the new rates, stores them in the
// configuration and recomputes the retail prices (product_tools.h), and closes with
// OK. A row with an empty box is skipped; a box that holds no number is refused.

#include "forms/product_tools.h"

#include <QDialog>

#include <array>

class QPushButton;

namespace velmora {
class DataModuleMain;
}

namespace velmora::forms {

class PercentEdit;

class TFormActualizarIVA : public QDialog {
    Q_OBJECT
public:
    explicit TFormActualizarIVA(DataModuleMain& dm, QWidget* parent = nullptr);

    // Per row (general, reduced, super-reduced): the current and the new rate.
    std::array<PercentEdit*, 3> EditIVA{};
    std::array<PercentEdit*, 3> EditNuevoIVA{};
    QPushButton* ButtonActualizar = nullptr;
    QPushButton* ButtonCancelar = nullptr;

    // What "Actualizar" does.
    void Actualizar();

private:
    DataModuleMain& m_dm;
};

} // namespace velmora::forms
