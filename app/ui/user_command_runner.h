#pragma once
// Runs the user commands of COMANDOS for the main window: a table window (a generic
// list and editor over a table of the user's own, made on first use), a report (with
// its parameter form when it has one), and the 60-second schedule (TimerRefresh) that
// runs the commands whose Cron is positive as if their buttons had been pressed.

#include "app/core/user_commands.h"
#include "data/result.h"

#include <QObject>
#include <QTimer>

namespace velmora {

class DataModuleMain;
class MainWindow;

class UserCommandRunner : public QObject {
    Q_OBJECT
public:
    UserCommandRunner(DataModuleMain& dm, MainWindow& window);

    // The command handler: the command named `name`; nothing when there is none.
    Status run(const QString& name);

    // One tick of the schedule (what TimerRefresh runs every 60 s).
    void tick();
    QTimer& timer() { return m_timer; }

private:
    Status runTableWindow(const UserCommandRow& command);
    Status runReport(const UserCommandRow& command);

    DataModuleMain& m_dm;
    MainWindow& m_window;
    QTimer m_timer;
    UserCommandSchedule m_schedule;
};

} // namespace velmora
