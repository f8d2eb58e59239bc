/*
 * Runs user commands looked up by name through the database connection, dispatching on the kind
 * derived from each command's script: table windows open a list window with its editor inside the
 * main window's MDI area, and reports open a parameter form or a preview. A QTimer owned by the
 * runner calls tick once a minute; tick hands the schedule the current time and a callback into
 * run, then shows every error it collected. Every path reports problems as a Status and leaves
 * showing them to the caller, except tick.
 */
#include "app/ui/user_command_runner.h"

#include "app/ui/main_window.h"
#include "app/ui/mdi_window_host.h"
#include "app/ui/message_box.h"
#include "app/ui/report_command.h"
#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "forms/master_lists.h"
#include "forms/ui/qdbform.h"
#include "forms/ui/qdbform_list.h"
#include "reports/report_files.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace velmora {

namespace {
// One minute, expressed in milliseconds.
constexpr int kScheduleIntervalMs = 60 * 1000;
}

UserCommandRunner::UserCommandRunner(DataModuleMain& dm, MainWindow& window)
    : QObject(&window), m_dm(dm), m_window(window)
{
    m_timer.setObjectName(QStringLiteral("TimerRefresh"));
    m_timer.setInterval(kScheduleIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UserCommandRunner::tick);
    m_timer.start();
}

Status UserCommandRunner::run(const QString& name)
{
    // Without an open connection nothing runs, and the empty status is returned, which means
    // success.
    Database* db = m_dm.connection();
    if (!db)
        return {};
    auto found = findUserCommand(*db, name);
    // A failed lookup returns its error; a name that matches no command returns the empty status.
    if (!found)
        return found.error();
    if (!found->has_value())
        return {};
    const UserCommandRow& command = **found;
    switch (userCommandKind(command.script)) {
    case UserCommandKind::TableWindow:
        return runTableWindow(command);
    case UserCommandKind::Report:
        return runReport(command);
    case UserCommandKind::Tethering:
        // The script is passed along with the message as its detail.
        return Error(VTEXT("Esta función no está disponible todavía."), {}, command.script);
    case UserCommandKind::None:
        break;
    }
    return {};
}

Status UserCommandRunner::runTableWindow(const UserCommandRow& command)
{
    auto table = userCommandTable(command.script);
    if (!table)
        return table.error();
    // Creates the user table when it does not exist yet, before any window reads from it.
    if (auto made = ensureUserTable(*m_dm.connection(), *table); !made)
        return made.error();

    // A table window exists at most once: its caption is its key.
    for (QMdiSubWindow* sub : m_window.mdiArea()->subWindowList()) {
        // The caption is compared with the list window's title, which applyDescriptor sets from
        // the same caption below.
        if (sub->widget() && sub->widget()->windowTitle() == command.caption) {
            m_window.mdiArea()->setActiveSubWindow(sub);
            sub->widget()->show();
            return {};
        }
    }

    forms::MasterListDescriptor descriptor;
    descriptor.className = QStringLiteral("TQDBFormList") + table->table;
    descriptor.table = table->table;
    descriptor.key = table->key;
    descriptor.firstId = QStringLiteral("000001");
    descriptor.windowCaption = command.caption;
    descriptor.headerCaption = command.caption;

    auto* list = new forms::TQDBFormList(m_dm, &m_window);
    list->setObjectName(QStringLiteral("QDBFormList") + table->table);
    // The optional icon is <name>.ico in the data folder; when the file is absent the default icon
    // stays.
    const QString icon = m_dm.sPath + QLatin1Char('/') + command.name + QStringLiteral(".ico");
    if (QFileInfo::exists(icon))
        list->setWindowIcon(QIcon(icon));
    list->applyDescriptor(descriptor);
    // Report templates are numbered by command id plus 2000: id 5 gives "2005.fr3".
    list->sInformeBase = QString::number(command.id + 2000) + QStringLiteral(".fr3");
    const bool hasReport = QFileInfo::exists(reports::templateFile(m_dm.sPath, QString::number(command.id + 2000)));
    // Print and Send are shown only when that template file exists.
    if (list->ActionImprimir)
        list->ActionImprimir->setVisible(hasReport);
    if (list->ActionEnviar)
        list->ActionEnviar->setVisible(hasReport);

    // The editor is created as a child of the list, so it is deleted together with the list.
    auto* editor = new forms::TQDBForm(m_dm, list);
    editor->setObjectName(QStringLiteral("QDBForm") + table->table);
    editor->sTabla = table->table;
    editor->sClave = table->key;
    editor->addDialogButtons();
    list->setEditor(editor);
    list->SetDataSources();

    // The host puts the list into the main window's MDI area.
    MdiWindowHost host(m_window.mdiArea(), &m_window);
    host.adopt(list);
    return {};
}

Status UserCommandRunner::runReport(const UserCommandRow& command)
{
    auto plan = prepareUserReport(m_dm.sPath, command, m_dm.sLang);
    if (!plan)
        return plan.error();
    if (!plan->parameterFile.isEmpty()) {
        // The report's name is the script's file name without ".fr3": "x/sales.fr3" gives "sales".
        QString report = QFileInfo(command.script).fileName();
        report.replace(QStringLiteral(".fr3"), QString());
        return openParameterForm(m_dm, report, command.caption, &m_window);
    }
    // Without a parameter file, the report is previewed according to the command's preview
    // setting.
    return previewOnSettings(m_dm, plan->reportFile, command.preview);
}

void UserCommandRunner::tick()
{
    Database* db = m_dm.connection();
    if (!db)
        return;
    // Each scheduled command that is due goes through run by its name, exactly as a button press
    // would.
    const Status ticked = m_schedule.tick(*db, QDateTime::currentDateTime(),
                                          [this](const UserCommandRow& command) { return run(command.name); });
    if (!ticked)
        showError(m_dm, &m_window, ticked.error());
    // Errors from the individual commands come from lastErrors and are shown after any error of
    // the tick itself.
    for (const Error& error : m_schedule.lastErrors())
        showError(m_dm, &m_window, error);
}

} // namespace velmora
