#pragma once
// TFormScheduler ("Agenda y avisos"): the calendar of the company's appointments, a
// child window of the main window. The command bar ("Día", "Semana laboral",
// "Semana", "Mes" | "Crear cita", "Enviar cita" | "Imprimir" | "Buscar"), the period
// label with the navigation buttons, the date navigator beside the calendar and,
// behind a splitter, the list of the period's events. Esc closes it.

#include "agenda/calendar_store.h"
#include "agenda/scheduler_controller.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;

namespace velmora {
class DataModuleMain;
}

namespace velmora::agenda::ui {

class AgendaServices;
class CalendarView;
class DateNavigator;
class DayView;
class MonthView;

class SchedulerWindow : public QWidget {
    Q_OBJECT
public:
    SchedulerWindow(DataModuleMain& dm, AgendaServices& services, QWidget* parent = nullptr);
    ~SchedulerWindow() override;

    SchedulerController& controller() { return *m_controller; }
    CalendarView* currentView() const;

    // ---- commands
    void createAppointment();
    void sendAppointment();
    void printCalendar();

    // ---- components by name
    QAction* ActionDia = nullptr;
    QAction* ActionSemanaLaboral = nullptr;
    QAction* ActionSemana = nullptr;
    QAction* ActionMes = nullptr;
    QAction* ActionCrearCita = nullptr;
    QAction* ActionEnviarCita = nullptr;
    QAction* ActionImprimir = nullptr;
    QLineEdit* cxTextEditSearch = nullptr;
    QLabel* LabelPeriodo = nullptr;
    DateNavigator* Navigator = nullptr;
    DayView* ViewDia = nullptr;
    MonthView* ViewMes = nullptr;
    QTreeWidget* ListaEventos = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildBar(QWidget* bar);
    void periodChanged();
    void eventsChanged();
    void fillList();
    void updateCommands();
    void create(const QDateTime& start, const QDateTime& finish, bool allDay);
    void open(const Appointment& a);
    void move(const Appointment& a, const QDateTime& start, const QDateTime& finish);
    void remove(const Appointment& a);
    void report(const Error& error);
    QString tr(const QString& spanish) const;

    DataModuleMain& m_dm;
    AgendaServices& m_services;
    std::unique_ptr<CalendarStore> m_store;
    SchedulerController* m_controller = nullptr;
    QStackedWidget* m_views = nullptr;
    bool m_updating = false;
};

} // namespace velmora::agenda::ui
