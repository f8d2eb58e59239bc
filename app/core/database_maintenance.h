#pragma once
// The main window's three database commands without their dialogs: a backup copy of
// the company, the restoration of a copy, and compaction with repair. The window asks
// for the file and the confirmation; everything else, the checks included, is here.
//
// On SQLite the company file is only ever replaced by renaming a complete, checked file
// over it. A company kept on a PostgreSQL server is looked after with the server's own
// tools, and the commands say so.

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/result.h"

#include <QDate>
#include <QString>

namespace velmora {

class DatabaseMaintenance {
public:
    static inline const QString kDone = VTEXT("Se ha completado el proceso con éxito.");
    static inline const QString kConfirmRestore = VTEXT("¿Está seguro que desea reemplazar la base de datos actual?");
    static inline const QString kCloseWindows = VTEXT("Debe cerrar todas las ventanas antes de proceder.");
    static inline const QString kBackupFilter = VTEXT("Archivos MDB (.mdb)|*.mdb");

    explicit DatabaseMaintenance(DataModuleMain& dm) : m_dm(dm) {}

    // An error when the company is not a file of ours (a PostgreSQL server).
    Status checkFileDatabase() const;
    // The company's file, DB.mdb.
    QString databaseFile() const;

    // The name a new backup is proposed under: "dd-mm-yyyy.mdb".
    static QString proposedBackupName(const QDate& today);
    // The file a backup chosen as `chosen` is written to: ".mdb" is added to a name
    // without any ".".
    static QString backupTarget(const QString& chosen);
    // Refuses the company's own file as the other end of a copy.
    Status checkNotTheDatabase(const QString& file) const;

    // "Crear copia de seguridad": copies the open company to the file chosen as
    // `chosen`; returns the file written.
    Result<QString> createBackup(const QString& chosen);
    // What "Restaurar copia de seguridad" checks before asking for confirmation.
    Status checkRestore(const QString& file) const;
    // "Restaurar copia de seguridad", once confirmed: the copy replaces the company
    // (kept as DB.mdb.bak), which is then reopened and upgraded.
    Status restoreBackup(const QString& file);
    // "Compactar y reparar la base de datos"; refused while `openWindows` are open.
    Status compact(int openWindows);

private:
    // The connection, the configuration record and the lookup lists opened again on
    // the company; with `upgrade`, its schema brought up to date first.
    Status reopen(const QString& connectionString, bool upgrade);
    Error failure(const QString& message, const Error& cause) const;

    DataModuleMain& m_dm;
};

} // namespace velmora
