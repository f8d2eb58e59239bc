/*
 * Implements each StartupHost callback by passing it on to the main window or to the program's
 * dialogs. The data module supplies the translations and message boxes, and every dialog and
 * notice is a child of the main window.
 */
#include "app/ui/gui_startup_host.h"

#include "app/ui/access_dialog.h"
#include "app/ui/alert_window.h"
#include "app/ui/main_window.h"
#include "app/ui/message_box.h"
#include "app/ui/notes_reminder.h"
#include "data/data_module.h"

namespace velmora {

void GuiStartupHost::reportError(const Error& error) { showError(m_dm, &m_window, error); }

void GuiStartupHost::showAlert(const QString& caption, const QString& text)
{
    AlertWindow::showAlert(caption, text, &m_window);
}

bool GuiStartupHost::askAccessPassword(const std::function<bool(const QString&)>& check)
{
    AccessDialog dialog(m_dm, check, &m_window);
    // The result is whatever the dialog's run returns; `check` decides whether a typed password is
    // accepted.
    return dialog.run();
}

void GuiStartupHost::applySkin(const QString& skinName) { m_window.ChangeStyle(skinName); }

void GuiStartupHost::applyMainConfig() { m_window.applyConfiguration(); }

void GuiStartupHost::loadDictionaries(const QList<SpellDictionary>& dictionaries, bool load)
{
    m_window.loadDictionaries(dictionaries, load);
}

void GuiStartupHost::showNotes(const QString& file) { showNotesAtStart(m_dm, file, &m_window); }

} // namespace velmora
