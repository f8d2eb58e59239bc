/*
 * Reads and updates COMANDOS rows and decides, without windows, what a user command needs: its
 * kind from the Script text, a checked table name and that table made together with its CAMPOS
 * label in one transaction, and the report file to run, copied from the blank template when
 * missing. UserCommandSchedule::tick loads the rows with positive Cron through
 * scheduledUserCommands, which shares readRow with findUserCommand, and writes each next due time
 * back through setCronDate. The first tick of a schedule object only re-bases the rows; later
 * ticks call the runner and re-base a row after it succeeds.
 */
#include "app/core/user_commands.h"

#include "data/database.h"
#include "data/localization/shown_text.h"
#include "data/services/atomic_file.h"
#include "reports/report_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace velmora {

namespace {

// Columns are looked up by name in the record, so the column order of SELECT * does not matter;
// CronDate goes through the database's date-time storage conversion, and any non-zero VistaPrevia
// counts as true.
UserCommandRow readRow(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    UserCommandRow row;
    row.id = q.value(r.indexOf(QStringLiteral("ID_COMANDOS"))).toInt();
    row.name = q.value(r.indexOf(QStringLiteral("Nombre"))).toString();
    row.caption = q.value(r.indexOf(QStringLiteral("Etiqueta"))).toString();
    row.script = q.value(r.indexOf(QStringLiteral("Script"))).toString();
    row.preview = q.value(r.indexOf(QStringLiteral("VistaPrevia"))).toInt() != 0;
    row.cron = q.value(r.indexOf(QStringLiteral("Cron"))).toInt();
    row.cronDate = Database::fromStorage(q.value(r.indexOf(QStringLiteral("CronDate"))), sql::ColumnKind::DateTime)
                       .toDateTime();
    return row;
}

// Stores the time in the database's storage form, the same form that readRow converts back with
// fromStorage.
Status setCronDate(Database& db, int id, const QDateTime& when)
{
    auto done = db.execute(QStringLiteral("UPDATE COMANDOS SET CronDate = :CronDate WHERE ID_COMANDOS = :ID"),
                           {{QStringLiteral("CronDate"), db.toStorage(when)}, {QStringLiteral("ID"), id}});
    if (!done)
        return done.error();
    return {};
}

// Reads the whole source into memory and writes it through writeFileAtomically after making the
// target's folder; a source that cannot be opened gives the not-found error with its native path
// and the open error as detail.
Status copyFile(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return Error(VTEXT("No se encuentra el archivo %1."), {QDir::toNativeSeparators(from)}, source.errorString());
    QDir().mkpath(QFileInfo(to).absolutePath());
    return writeFileAtomically(to, source.readAll());
}

} // namespace

// These are substring tests in a fixed order, so a script such as "a.fr3.zdb" is a TableWindow.
UserCommandKind userCommandKind(const QString& script)
{
    if (script.contains(QStringLiteral(".zdb")))
        return UserCommandKind::TableWindow;
    if (script.contains(QStringLiteral(".fr3")))
        return UserCommandKind::Report;
    if (script.contains(QStringLiteral(".tet")))
        return UserCommandKind::Tethering;
    return UserCommandKind::None;
}

// When several rows share the name, only the first one the query returns is read.
Result<std::optional<UserCommandRow>> findUserCommand(Database& db, const QString& name)
{
    auto q = db.select(QStringLiteral("SELECT * FROM COMANDOS WHERE Nombre = :Nombre"), {{QStringLiteral("Nombre"), name}});
    if (!q)
        return q.error();
    if (!q->next())
        return std::optional<UserCommandRow>();
    return std::optional<UserCommandRow>(readRow(*q));
}

Result<QList<UserCommandRow>> scheduledUserCommands(Database& db)
{
    auto q = db.select(QStringLiteral("SELECT * FROM COMANDOS WHERE Cron > 0 ORDER BY ID_COMANDOS"));
    if (!q)
        return q.error();
    QList<UserCommandRow> rows;
    while (q->next())
        rows << readRow(*q);
    return rows;
}

Result<UserTable> userCommandTable(const QString& script)
{
    // Every ".zdb" is removed before trimming, so " Clientes.zdb " gives table Clientes with key
    // ID_Clientes, while "1x.zdb" or "a b.zdb" fail the pattern.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QString table = script;
    table.remove(QStringLiteral(".zdb"));
    table = table.trimmed();
    if (!identifier.match(table).hasMatch())
        return Error(VTEXT("El nombre de tabla %1 no es válido."), {table});
    return UserTable{table, QStringLiteral("ID_") + table};
}

Result<bool> ensureUserTable(Database& db, const UserTable& table)
{
    if (!db.schema().tableName(table.table).isEmpty())
        return false;
    // Both early error returns leave t uncommitted; the header's both-or-neither rule rests on
    // that, so the table never exists without its CAMPOS label.
    Transaction t = db.transaction();
    auto created = db.execute(QStringLiteral("CREATE TABLE [%1] ([%2] VARCHAR(32), PRIMARY KEY ([%2]));")
                                  .arg(table.table, table.key));
    if (!created)
        return created.error();
    auto labelled = db.execute(
        QStringLiteral("INSERT INTO CAMPOS (Tabla, Campo, Tipo, Etiqueta) VALUES (:Tabla, :Campo, 'Texto', 'Id.')"),
        {{QStringLiteral("Tabla"), table.table}, {QStringLiteral("Campo"), table.key}});
    if (!labelled)
        return labelled.error();
    if (Status s = t.commit(); !s)
        return s.error();
    // Until the cached schema is invalidated it does not list the new table, and a later call
    // would try to create the table again.
    db.invalidateSchema();
    return true;
}

Result<UserReportPlan> prepareUserReport(const QString& dataFolder, const UserCommandRow& command,
                                         const QString& language)
{
    // The script names a file inside INFORMES; a path that climbs out is refused.
    const QString script = QDir::fromNativeSeparators(command.script).trimmed();
    // Backslashes are turned into slashes first, so any path with a folder part, and any name with
    // a leading dot, is refused before it is joined to INFORMES.
    if (script.isEmpty() || script.contains(QLatin1Char('/')) || script.startsWith(QLatin1Char('.')))
        return Error(VTEXT("No existe el informe seleccionado."), {}, script);
    UserReportPlan plan;
    plan.reportFile = reports::resolvePath(dataFolder, QStringLiteral("INFORMES/") + script);
    // For Script "ventas.fr3", Nombre "Mes" and language "es": blank.fr3 is copied to
    // INFORMES/ventas.fr3 and to Informes/Modelos/es/ventas.Mes.fr3, and the model copy becomes
    // the file run.
    if (!QFileInfo::exists(plan.reportFile)) {
        const QString blank = reports::blankTemplateFile(dataFolder);
        if (Status s = copyFile(blank, plan.reportFile); !s)
            return s.error();
        QString base = script;
        base.replace(QStringLiteral(".fr3"), QString());
        const QString model = reports::resolvePath(
            dataFolder, QStringLiteral("Informes/Modelos/%1/%2.%3.fr3").arg(language, base, command.name));
        if (Status s = copyFile(blank, model); !s)
            return s.error();
        plan.reportFile = model;
    }
    // ventas.fr3 gives ventas.txt; the parameter file is set only when that file exists.
    QString parameters = script;
    parameters.replace(QStringLiteral(".fr3"), QStringLiteral(".txt"));
    const QString parameterFile = reports::resolvePath(dataFolder, QStringLiteral("INFORMES/") + parameters);
    if (QFileInfo::exists(parameterFile))
        plan.parameterFile = parameterFile;
    return plan;
}

Status UserCommandSchedule::tick(Database& db, const QDateTime& now, const Runner& run)
{
    // A call that re-enters during a run returns success without clearing the previous errors.
    if (m_running)
        return {};
    m_running = true;
    m_errors.clear();
    // Reset clears m_running on every return path, the early database-error returns included.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_running};

    auto rows = scheduledUserCommands(db);
    if (!rows)
        return rows.error();
    // This is set before the loop, so after a database error in the first tick the rows not yet
    // re-based keep their stored CronDate and may run at the next tick.
    const bool first = !m_firstTickDone;
    m_firstTickDone = true;
    for (const UserCommandRow& row : *rows) {
        if (first) {
            // Cron counts minutes: Cron 5 at 10:00 gives a CronDate of 10:05.
            if (Status s = setCronDate(db, row.id, now.addSecs(qint64(row.cron) * 60)); !s)
                return s;
            continue;
        }
        // A CronDate that was never set, and so is invalid, counts as due.
        if (row.cronDate.isValid() && now < row.cronDate)
            continue;
        if (Status s = run(row); !s) {
            m_errors << s.error();
            continue;
        }
        // The interval counts from the end of the run.
        if (Status s = setCronDate(db, row.id, m_clock().addSecs(qint64(row.cron) * 60)); !s)
            return s;
    }
    return {};
}

} // namespace velmora
