#pragma once
// The start-up agenda: made once the company is open, it lives as long as the
// program and owns the reminders (the engine and its window) whatever windows are
// open. It answers CrearAlarma for every other window, opens the appointment editor
// for the agenda windows, and registers the agenda window "TFormScheduler".
//
// With the main window's "ActionListAgenda" disabled (rights) it reads nothing and no
// reminder fires.

#include "agenda/appointment.h"
#include "app/core/main_commands.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace velmora {
class DataModuleMain;
struct Error;
}

namespace velmora::agenda {
class CalendarStore;
class ReminderEngine;
struct DueReminder;
}

namespace velmora::agenda::ui {

class ReminderWindow;

class AgendaServices : public QObject {
    Q_OBJECT
public:
    // `mainWindow` parents the editor and the reminder window.
    AgendaServices(DataModuleMain& dm, QWidget* mainWindow);
    ~AgendaServices() override;

    // Starts the reminders; false when the agenda is not available (no company, or the
    // command is disabled).
    bool start();
    bool enabled() const { return m_enabled; }

    // CrearAlarma: the proposed entry in the editor; stored only when saved there.
    void CrearAlarma(const AlarmRequest& request);
    // Opens the editor on a shown event (an occurrence asks: this one or the series).
    // True when something was written.
    bool editEvent(const Appointment& shown, QWidget* parent);
    // A new appointment in the editor.
    bool createEvent(const Appointment& proposed, QWidget* parent);

    // The IdUsuario the agenda shows, empty for every entry.
    QString owner() const { return m_owner; }
    ReminderEngine* reminders() const { return m_engine.get(); }
    ReminderWindow* reminderWindow() const;

private:
    bool runEditor(const Appointment& a, QWidget* parent);
    void showFired();
    void openReminder(const DueReminder& reminder);
    void report(const Error& error);

    DataModuleMain& m_dm;
    QWidget* m_main = nullptr;
    bool m_enabled = false;
    QString m_owner;
    std::unique_ptr<CalendarStore> m_store;
    std::unique_ptr<ReminderEngine> m_engine;
    QPointer<ReminderWindow> m_reminderWindow;
};

// The start-up agenda of the main window, made and started on first use (at start,
// once the company is open).
AgendaServices* agendaServices(DataModuleMain& dm, QWidget* mainWindow);
// Registers "TFormScheduler"; its windows share the start-up agenda of their owner.
void registerAgendaWindows(DataModuleMain& dm);

} // namespace velmora::agenda::ui
