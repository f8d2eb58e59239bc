#pragma once
// The dialogs of scripts in the program: ShowMessage, MessageDlg, qMsg, InputBox and
// InputQuery as modal boxes over the active window, titled with the program's name,
// their buttons in the language in force. installScriptDialogs() makes them the
// dialogs of every script host (lists, reports, user commands), so no host the
// program makes can be left without them and answer a question by itself.

#include "script/runtime.h"

namespace velmora {
class DataModuleMain;
}

namespace velmora::script::ui {

class ScriptDialogs : public ScriptUi {
public:
    explicit ScriptDialogs(DataModuleMain& dm) : m_dm(dm) {}

    void showMessage(const QString& text) override;
    // The box closed without a button (Esc, the window's close box) answers as a
    // box nobody answered: Cancel, No or Abort when offered.
    int messageDlg(const QString& text, int type, int buttons) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;

private:
    DataModuleMain& m_dm;
};

// The program's dialogs as the default of every script host, for as long as `dm`
// lives. Called once at start.
void installScriptDialogs(DataModuleMain& dm);

} // namespace velmora::script::ui
