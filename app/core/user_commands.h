#pragma once
// What a user command of COMANDOS does when its button is pressed or its schedule
// comes due, decided without windows: the kind of command from its Script text, the
// table a table-window command creates on first use, the report file a report command
// runs (made from blank.fr3 when missing), and the 60-second schedule that runs the
// commands whose Cron is positive.

#include "data/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

class Database;

enum class UserCommandKind { TableWindow, Report, Tethering, None };

// Decided in this order: ".zdb", ".fr3", ".tet" anywhere in the text.
UserCommandKind userCommandKind(const QString& script);

struct UserCommandRow {
    int id = 0;
    QString name;
    QString caption;
    QString script;
    bool preview = false;
    int cron = 0;
    QDateTime cronDate;
};

// The row whose Nombre is `name`, or nothing. The name is bound, never pasted in.
Result<std::optional<UserCommandRow>> findUserCommand(Database& db, const QString& name);

// Rows with Cron > 0, in table order.
Result<QList<UserCommandRow>> scheduledUserCommands(Database& db);

struct UserTable {
    QString table; // Script without ".zdb"
    QString key;   // "ID_" + table
};

// The table of a ".zdb" command. The name becomes part of CREATE TABLE, so only a
// plain identifier (letters, digits, underscore, not starting with a digit) is taken.
Result<UserTable> userCommandTable(const QString& script);

// Creates the table with its single key column and the catalogue row that labels it,
// both or neither, when the database has no such table. True when it was created.
Result<bool> ensureUserTable(Database& db, const UserTable& table);

struct UserReportPlan {
    QString reportFile;    // the file to run
    QString parameterFile; // INFORMES/<name>.txt when it exists, else empty
};

// The report of a ".fr3" command: INFORMES/<Script>, made from blank.fr3 when missing
// together with a model copy in Informes/Modelos/<language>/<report>.<Nombre>.fr3,
// which is then the file run. A missing blank.fr3 is an error.
Result<UserReportPlan> prepareUserReport(const QString& dataFolder, const UserCommandRow& command,
                                         const QString& language);

// The schedule behind TimerRefresh. The first tick of a run only re-bases every
// scheduled command to now + Cron minutes, so nothing runs before a full interval has
// passed after a start; later ticks run the commands that are due and re-base them
// when they succeed. A failed run leaves CronDate alone and is retried at the next
// tick. A tick arriving while a command of the previous tick is still running (a modal
// window keeps the message loop going) does nothing.
class UserCommandSchedule {
public:
    using Runner = std::function<Status(const UserCommandRow& command)>;

    // Errors of the commands are collected; a database error ends the tick.
    Status tick(Database& db, const QDateTime& now, const Runner& run);

    // The time a finished run re-bases its command from (the current time by default).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    bool firstTickDone() const { return m_firstTickDone; }
    const QList<Error>& lastErrors() const { return m_errors; }

private:
    bool m_firstTickDone = false;
    bool m_running = false;
    QList<Error> m_errors;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

} // namespace velmora
