/*
 * Builds the agenda for one main window and hands it to the editor, reminders and scheduler
 * windows. start() checks the connection and the "ActionListAgenda" command and resolves the
 * owner, then opens a CalendarStore on the module's connection and loads its columns; only then
 * does it create the ReminderEngine over the store and the ReminderWindow over the engine. It
 * wires their signals before starting the engine. m_enabled turns true only once the columns have
 * loaded, and every editor entry point checks it, so a failed start leaves them doing nothing.
 * agendaServices keeps one instance per main window in a static QPointer, and each scheduler
 * window registered here shares that instance.
 */
#include "agenda/ui/agenda_services.h"

#include "agenda/agenda_user.h"
#include "agenda/appointment_saving.h"
#include "agenda/calendar_store.h"
#include "agenda/recurrence_text.h"
#include "agenda/reminder_engine.h"
#include "agenda/ui/appointment_editor.h"
#include "agenda/ui/reminder_window.h"
#include "agenda/ui/scheduler_window.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/class_registry.h"
#include "forms/ui/list_messages.h"
#include "forms/ui/qdbform_list.h"

#include <QAction>
#include <QPointer>

namespace velmora::agenda::ui {

// The main window is the QObject parent, so the services die with it; agendaServices compares
// parent() to tell whether its cached instance belongs to the window asked for.
AgendaServices::AgendaServices(DataModuleMain& dm, QWidget* mainWindow)
    : QObject(mainWindow), m_dm(dm), m_main(mainWindow)
{
}

AgendaServices::~AgendaServices() = default;

ReminderWindow* AgendaServices::reminderWindow() const { return m_reminderWindow; }

bool AgendaServices::start()
{
    // Without a connection nothing is built and m_enabled stays false; agendaServices calls start
    // again on a later request.
    if (!m_dm.connected())
        return false;
    // The rights of the user's group may have switched the agenda off.
    if (auto& mainAction = forms::listWindowServices().mainAction)
        if (QAction* a = mainAction(QStringLiteral("ActionListAgenda")); a && !a->isEnabled())
            return false;
    // A failed owner lookup is shown to the user and the start fails before any store exists.
    auto owner = agendaOwner(m_dm);
    if (!owner) {
        report(owner.error());
        return false;
    }
    m_owner = *owner;
    // The owner is set before refreshColumns. A column failure is reported and leaves m_enabled
    // false, although m_store stays allocated.
    m_store = std::make_unique<CalendarStore>(*m_dm.connection());
    m_store->setOwner(m_owner);
    if (Status s = m_store->refreshColumns(); !s) {
        report(s.error());
        return false;
    }
    m_enabled = true;
    // The engine reads from *m_store, so it is created after the store. The window takes the
    // engine, a localizer bound to the module, and whether the text language is Spanish.
    m_engine = std::make_unique<ReminderEngine>(*m_store);
    // m_reminderWindow is a QPointer parented to the main window, so it turns null if that window
    // destroys it; showFired checks for this.
    m_reminderWindow = new ReminderWindow(*m_engine, [this](const QString& t) { return m_dm.qLocalize(t); },
                                          textLanguageFor(m_dm.sLang) == TextLanguage::Spanish, m_main);
    connect(m_engine.get(), &ReminderEngine::fired, this, &AgendaServices::showFired);
    connect(m_engine.get(), &ReminderEngine::failed, this, &AgendaServices::report);
    connect(m_reminderWindow, &ReminderWindow::openRequested, this, &AgendaServices::openReminder);
    connect(m_reminderWindow, &ReminderWindow::failed, this, &AgendaServices::report);
    // The engine starts only after every connection is made, so a signal emitted during start
    // already reaches its handler.
    m_engine->start();
    return true;
}

void AgendaServices::report(const Error& error) { forms::showErrorMessage(m_dm, m_main, error); }

void AgendaServices::showFired()
{
    if (!m_reminderWindow)
        return;
    m_reminderWindow->refresh();
    // The window is refreshed on every firing but brought forward only while the engine still has
    // due reminders.
    if (!m_engine->due().isEmpty()) {
        m_reminderWindow->show();
        m_reminderWindow->raise();
    }
}

void AgendaServices::openReminder(const DueReminder& reminder) { editEvent(reminder.event, m_reminderWindow); }

// Nothing is stored here: the request becomes a proposed appointment on the given date, or today
// when that date is invalid, and it is written only if the user saves it in the editor.
void AgendaServices::CrearAlarma(const AlarmRequest& r)
{
    if (!m_enabled) {
        forms::showMessage(m_dm, m_main, forms::MessageKind::Information, VTEXT("La agenda no está disponible."));
        return;
    }
    const QDate date = r.date.isValid() ? r.date.date() : QDate::currentDate();
    createEvent(reminderAppointment(r.table, r.key, r.field, date, r.subject, r.location, r.body), m_main);
}

bool AgendaServices::createEvent(const Appointment& proposed, QWidget* parent)
{
    return m_enabled && runEditor(proposed, parent);
}

bool AgendaServices::editEvent(const Appointment& shown, QWidget* parent)
{
    if (!m_enabled)
        return false;
    Appointment a = shown;
    // For an occurrence the user chooses: Cancel stops, Yes swaps in the series pattern found by
    // parentId, and No edits the occurrence itself.
    if (shown.type == EventType::Occurrence) {
        const auto answer = forms::showMessage(m_dm, parent, forms::MessageKind::Confirmation,
                                               VTEXT("Es una cita periódica. ¿Desea abrir la serie completa?"), {},
                                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            auto pattern = m_store->find(shown.parentId);
            if (!pattern) {
                report(pattern.error());
                return false;
            }
            // A lookup that succeeds but finds no pattern ends quietly with false, without opening
            // the editor.
            if (!*pattern)
                return false;
            a = **pattern;
        }
    }
    return runEditor(a, parent);
}

bool AgendaServices::runEditor(const Appointment& a, QWidget* parent)
{
    // With no parent given, the editor sits over the main window. The result is true only when the
    // dialog was accepted, which happens after a successful save or delete.
    AppointmentEditor editor(m_dm, *m_store, parent ? parent : m_main);
    editor.load(a);
    return editor.exec() == QDialog::Accepted;
}

// The static QPointer outlives the calls and becomes null once its instance is deleted with its
// window. A request for a different main window replaces the pointer and leaves the old instance
// with its own window. The result of start is not checked here; callers read enabled().
AgendaServices* agendaServices(DataModuleMain& dm, QWidget* mainWindow)
{
    // One start-up agenda per main window; it goes with its window.
    static QPointer<AgendaServices> instance;
    if (!instance || instance->parent() != mainWindow) {
        instance = new AgendaServices(dm, mainWindow);
        instance->start();
    } else if (!instance->enabled()) {
        instance->start();  // the company may have opened since
    }
    return instance;
}

void registerAgendaWindows(DataModuleMain& dm)
{
    DataModuleMain* module = &dm;
    // The owner is cast to a widget and serves both as the main window that selects the shared
    // agenda and as the new window's parent.
    RegisterClass(QStringLiteral("TFormScheduler"), [module](QObject* owner) -> QObject* {
        auto* parent = qobject_cast<QWidget*>(owner);
        return new SchedulerWindow(*module, *agendaServices(*module, parent), parent);
    });
}

} // namespace velmora::agenda::ui
