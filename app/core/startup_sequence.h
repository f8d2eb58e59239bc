#pragma once
// The program's start: find the data folder through cfg.ini, open the company, bring
// its schema up to date, apply language and look, make the automatic copies, find the
// spelling dictionaries, and later ask the access password. Windows are reached only
// through StartupHost, so the whole sequence runs headless in tests and velmora-cli.

#include "app/core/startup_host.h"
#include "data/data_module.h"
#include "data/services/ini_file.h"

#include <QDate>
#include <QString>

namespace velmora {

class Localizer;

struct StartupEnvironment {
    QString currentDir;              // where cfg.ini is looked for (the process's current directory)
    QDate today = QDate::currentDate();
    QString versionFile;             // Version.mdb to use; empty: the usual search
};

class StartupSequence {
public:
    StartupSequence(DataModuleMain& dm, StartupHost& host, StartupEnvironment env);

    // The main window's preparation. Returns false when a step failed: the error was
    // reported through the host and the remaining steps were skipped.
    bool prepareMainWindow();

    // The daily copy last.mdb and, when due, the numbered backup (advancing
    // CopiasFecha). False when the daily copy failed, which ends the preparation.
    bool makeStartupCopies();
    // The files the copies of this start wrote.
    QStringList writtenCopies() const { return m_written; }

    // Program entry, after the main window shows: the access password when one is set.
    // False when the user chose to leave.
    bool askAccessPassword();

    // Program entry, after the password: the notes reminder when qnotas.rtf exists.
    void remindNotes();
    // qnotas.rtf when it exists in the data folder (the notes reminder's file).
    QString notesFile() const;

    // The dictionaries the data folder (or the system's hunspell folder) provides.
    static QList<SpellDictionary> findDictionaries(const QString& dataFolder);

private:
    bool step(const Status& s);
    Status readCfgIni();
    Status recordDataFolder();
    Status firstRun();

    DataModuleMain& m_dm;
    StartupHost& m_host;
    StartupEnvironment m_env;
    IniFile m_cfg;
    QString m_connectionString;
    QString m_idiom;
    QString m_look;
    QStringList m_written;
};

} // namespace velmora
