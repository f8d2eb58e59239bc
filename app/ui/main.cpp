// Velmora: program entry. Splash, data module, main window and its preparation,
// access password, notes reminder, then the message loop.

#include "agenda/ui/agenda_services.h"
#include "app/core/startup_sequence.h"
#include "app/ui/gui_startup_host.h"
#include "app/ui/main_window.h"
#include "app/ui/message_box.h"
#include "app/ui/script_services.h"
#include "app/ui/splash.h"
#include "app/ui/user_command_runner.h"
#include "forms/ui/qdbform_list.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "mail/ui/interactive_mail.h"
#include "script/data_module_binding.h"
#include "script/qscript.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace velmora;

namespace {

// cfg.ini is looked for in the current directory. A launcher that starts the program
// elsewhere (the desktop menu starts it in the home folder) gets the user's own
// company folder under XDG_DATA_HOME instead of scattering files in the home folder.
QString startDirectory()
{
    if (QFileInfo::exists(QDir::current().filePath(QStringLiteral("cfg.ini"))))
        return QDir::currentPath();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/velmora/empresa");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

int main(int argc, char** argv)
{
    // The web views (browser, link fields) share one GL context; Qt needs it said first.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(app);
    QApplication::setApplicationName(QStringLiteral("velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setQuitOnLastWindowClosed(false);

    QWidget* splash = createSplash();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    DataModuleMain dm;
    // Scripts see the data module's queries, configuration and services from now on.
    script::registerDataModule(script::TQScript::globalEnvironment(), dm);
    MainWindow window(dm);
    window.setEnabled(false);
    // Every script host from now on asks through the program's dialogs.
    installScriptServices(dm, &window);
    // Every SendEmail goes the way the mail settings choose: SMTP through the compose
    // window, or the user's own mail client.
    mail::ui::installProgramMailSender(dm);
    // User commands from their buttons and from the 60-second schedule.
    auto* userCommands = new UserCommandRunner(dm, window);
    window.setUserCommandHandler([&dm, &window, userCommands](const QString& name) {
        if (Status s = userCommands->run(name); !s)
            showError(dm, &window, s.error());
    });
    // What the list windows ask of the main window: the agenda's reminder and the
    // ribbon actions their rights follow.
    forms::ListWindowServices services = forms::listWindowServices();
    services.crearAlarma = [&window](const AlarmRequest& request) { window.CrearAlarma(request); };
    services.mainAction = [&window](const QString& name) { return window.action(name); };
    forms::setListWindowServices(services);
    GuiStartupHost host(dm, window);
    StartupEnvironment env;
    env.currentDir = startDirectory();
    StartupSequence startup(dm, host, env);
    const bool prepared = startup.prepareMainWindow();
    (void)prepared; // a failed preparation leaves a main window without a company, as reported

    // The start-up agenda: reminders for as long as the program runs, CrearAlarma for
    // every window, and the agenda window of "Agenda y avisos".
    agenda::ui::AgendaServices* agenda = agenda::ui::agendaServices(dm, &window);
    window.setAlarmHandler([agenda](const AlarmRequest& request) { agenda->CrearAlarma(request); });

    window.setEnabled(true);
    splash->close();
    window.showMaximized();
    QApplication::processEvents();

    if (!startup.askAccessPassword())
        return 0;
    startup.remindNotes();

    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    QObject::connect(&window, &QObject::destroyed, &app, &QApplication::quit);
    window.setAttribute(Qt::WA_QuitOnClose, true);
    app.setQuitOnLastWindowClosed(true);
    return app.exec();
}
