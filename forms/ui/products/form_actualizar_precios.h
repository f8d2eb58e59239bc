#pragma once
// TFormActualizarPrecios ("Actualizar precios"): "Nuevo margen:", a percentage shown as
// "#0.## %" with the hint "(número negativo reduce el precio).", and the buttons
// "&Actualizar" and "Cancelar". "&Actualizar" asks for confirmation, then raises (or
// lowers) every product price by the margin and recomputes the retail prices
// (product_tools.h), and closes with OK. An empty margin is 0; a margin that is not a
// number is refused.

#include <QDialog>

class QPushButton;

namespace velmora {
class DataModuleMain;
}

namespace velmora::forms {

class PercentEdit;

class TFormActualizarPrecios : public QDialog {
    Q_OBJECT
public:
    explicit TFormActualizarPrecios(DataModuleMain& dm, QWidget* parent = nullptr);

    PercentEdit* EditMargen = nullptr;
    QPushButton* ButtonActualizar = nullptr;
    QPushButton* ButtonCancelar = nullptr;

    // What "&Actualizar" does.
    void Actualizar();

private:
    DataModuleMain& m_dm;
};

} // namespace velmora::forms
