/*
 * Adapts the start-up sequence's host interface to the GUI. It holds references to the data module
 * and the main window, so both must outlive the host.
 */
#pragma once
// The start-up sequence's questions answered with the program's windows.

#include "app/core/startup_host.h"

class QWidget;

namespace velmora {

class DataModuleMain;
class MainWindow;

class GuiStartupHost final : public StartupHost {
public:
    // Neither argument is owned; both are only referenced.
    GuiStartupHost(DataModuleMain& dm, MainWindow& window) : m_dm(dm), m_window(window) {}

    void reportError(const Error& error) override;
    void showAlert(const QString& caption, const QString& text) override;
    bool askAccessPassword(const std::function<bool(const QString&)>& check) override;
    void applySkin(const QString& skinName) override;
    void applyMainConfig() override;
    void loadDictionaries(const QList<SpellDictionary>& dictionaries, bool load) override;
    void showNotes(const QString& file) override;

private:
    DataModuleMain& m_dm;
    MainWindow& m_window;
};

} // namespace velmora
