#pragma once
// What the start-up sequence asks of the windows around it. The desktop program
// answers with dialogs; velmora-cli and the tests answer without any window.

#include "data/result.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

struct SpellDictionary {
    QString language;   // "es_ES"
    int localeId = 0;   // 3082 Spanish, 1033 English, 1027 Catalan, 1031 German, 1036 French
    QString wordList;   // full path of the .dic file (the user dictionary has only this)
    QString affixFile;  // full path of the .aff file; empty for the user dictionary
    bool userDictionary = false;
};

class StartupHost {
public:
    virtual ~StartupHost() = default;

    // The general error report and the error boxes: the error's text, translated.
    virtual void reportError(const Error& error) = 0;
    // The pop-up notice ("Copia de seguridad creada" with the backup's path).
    virtual void showAlert(const QString& caption, const QString& text) = 0;
    // The access window. `check` says whether a typed password is right; the host keeps
    // asking (showing "Aceso denegado." on a wrong one) until it is, and returns false
    // only when the user chose to leave the program.
    virtual bool askAccessPassword(const std::function<bool(const QString&)>& check) = 0;

    // Window-side steps; the defaults do nothing, for hosts without windows.
    virtual void applySkin(const QString& skinName) {}
    virtual void applyMainConfig() {}
    virtual void installDefaultReports(const QString& modelsFolder) {}
    virtual void loadDictionaries(const QList<SpellDictionary>& dictionaries, bool load) {}
    // The notes reminder with qnotas.rtf, which exists.
    virtual void showNotes(const QString& file) {}
};

} // namespace velmora
