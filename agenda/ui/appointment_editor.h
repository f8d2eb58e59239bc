#pragma once
// TQcxSchedulerEventEditorForm: one appointment, a series or one occurrence of it. A
// command bar ("Guardar y cerrar", "Cerrar", "Eliminar", category, show-as, reminder
// and its minutes, "Periodicidad") over subject, "Para:" (customers and suppliers,
// narrowed while typing), start and end, all day, the series' description and the
// message. Saving stamps the user and the time of the change and writes in one
// transaction; the agenda windows read their period again afterwards.

#include "agenda/appointment.h"
#include "agenda/partner_list.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTimer;

namespace velmora {
class DataModuleMain;
}

namespace velmora::agenda {
class CalendarStore;
}

namespace velmora::agenda::ui {

class AppointmentEditor : public QDialog {
    Q_OBJECT
public:
    AppointmentEditor(DataModuleMain& dm, CalendarStore& store, QWidget* parent = nullptr);

    void load(const Appointment& a);
    // The appointment as the controls hold it.
    Appointment appointment() const;
    // Writes it; false (after telling the user) when it could not be written.
    bool save();

    // ---- components by name
    QAction* ActionGuardar = nullptr;
    QAction* ActionCerrar = nullptr;
    QAction* ActionEliminar = nullptr;
    QAction* ActionPeriodicidad = nullptr;
    QComboBox* ComboCategoria = nullptr;
    QComboBox* ComboMostrarComo = nullptr;
    QCheckBox* CheckAviso = nullptr;
    QSpinBox* SpinAviso = nullptr;
    QLineEdit* EditAsunto = nullptr;
    QComboBox* ComboPara = nullptr;
    QDateTimeEdit* EditComienzo = nullptr;
    QDateTimeEdit* EditFin = nullptr;
    QCheckBox* CheckTodoElDia = nullptr;
    QLabel* LabelPeriodicidad = nullptr;
    QPlainTextEdit* MemoMensaje = nullptr;

    // "Para:" narrowed to the names containing `text` (what the typing timer runs).
    void filterPartners(const QString& text);
    // The partner chosen: its name into the location, its key into Campo.
    void choosePartner(int index);

private:
    QWidget* buildBar();
    void editRecurrence();
    void removeEvent();
    void refreshRecurrence();
    QString tr(const QString& spanish) const;

    DataModuleMain& m_dm;
    CalendarStore& m_store;
    Appointment m_event;
    QList<Partner> m_partners;
    QTimer* m_partnerTimer = nullptr;
    bool m_filling = false;
};

} // namespace velmora::agenda::ui
