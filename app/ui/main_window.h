#pragma once
// FormMain: the program's one main window. The ribbon of the command table over the
// tabbed MDI client, the status bar with the program's panels and the busy indicator.
// Every command opens its window by class name through the class registry; windows
// that other parts of the program provide later join by registering their class.

#include "app/core/command_table.h"
#include "app/core/main_commands.h"
#include "app/core/ribbon_layout_file.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;

namespace velmora {

class BusySpinner;
class DataModuleMain;
class InputConventions;
class MdiArea;
class RibbonBar;
class SkinManager;
class SpellChecker;
class VersionChecker;
struct SpellDictionary;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(DataModuleMain& dm, QWidget* parent = nullptr);
    ~MainWindow() override;

    QMdiArea* mdiArea() const;
    RibbonBar* ribbon() const { return m_ribbon; }
    // Panel 3 holds "Velmora 2016 vol 2"; the others are free for the windows.
    QLabel* statusPanel(int index) const;
    QWidget* busyPicture() const;

    void applyBackground(const QByteArray& jpeg);
    // SetMainConfig for the main window: captions in the language in force, the
    // configured currency decimals for every money editor and grid, background
    // picture, touch mode.
    void applyConfiguration();

    // ---- commands ----
    const CommandTable& commands() const { return m_commands; }
    QAction* action(const QString& command) const { return m_actions.value(command); }
    // Runs a command of the table (or a user command) as its button does.
    void runCommand(const QString& command);
    // The part of the program that runs user commands (COMANDOS) sets this.
    void setUserCommandHandler(std::function<void(const QString& name)> handler) { m_userCommands = std::move(handler); }
    // Commands provided by other parts (database maintenance...). Until one is set, the
    // command says it is not available yet.
    void setCommandHandler(const QString& command, std::function<void()> handler);
    void setAlarmHandler(std::function<void(const AlarmRequest&)> handler) { m_alarms = std::move(handler); }

    // ---- the window services other windows call ----
    // qGetClass: the open window of that class brought to front, or a new MDI child.
    // Null (after telling the user) when the class is not available.
    QWidget* qGetClass(const QString& className);
    void ShowForm(QWidget* window);
    bool IsWindowOpened(const QString& caption) const;
    // Empty name: configuracion.Apariencia.
    void ChangeStyle(const QString& skinName = {});
    void CrearAlarma(const AlarmRequest& request);
    void SpellCheck(QWidget* control);
    SpellChecker& spellChecker() { return *m_spell; }
    void loadDictionaries(const QList<SpellDictionary>& dictionaries, bool load);
    // Opens <data folder>/Ayuda.pdf with the desktop's viewer; a missing file or a
    // desktop without a viewer is said in a message box.
    void showHelp();
    QString skinInForce() const;

    // ---- ribbon layout ----
    // The show step: user-command buttons from COMANDOS, then ribbon.ini, then the
    // automatic invoices that are due.
    void runShowStep();
    void customizeRibbon();
    // Writes ribbon.ini (never when it was read-only at start).
    void saveRibbonLayout();
    const RibbonLayoutFile& ribbonFile() const { return m_ribbonFile; }

    QString tr(const QString& spanish) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createActions();
    QAction* createAction(const CommandDef& command);
    void buildApplicationMenu();
    void runBuiltin(const CommandDef& command);
    void showNotAvailable(const QString& detail = {});
    void sendMail(const MailRequest& request);
    void openAgenda();
    void openNotes();
    void openSettings();
    void updateStatusWidths();
    void retranslate();
    ListWindowAccess* activeList() const;

    DataModuleMain& m_dm;
    CommandTable m_commands;
    QHash<QString, QAction*> m_actions;
    QHash<QString, std::function<void()>> m_handlers;
    std::function<void(const QString&)> m_userCommands;
    std::function<void(const AlarmRequest&)> m_alarms;

    RibbonBar* m_ribbon = nullptr;
    QMenu* m_appMenu = nullptr;
    MdiArea* m_mdi = nullptr;
    QList<QLabel*> m_panels;
    BusySpinner* m_busy = nullptr;
    SkinManager* m_skins = nullptr;
    SpellChecker* m_spell = nullptr;
    InputConventions* m_input = nullptr;
    VersionChecker* m_version = nullptr;
    RibbonLayoutFile m_ribbonFile;
    bool m_shown = false;
    bool m_ribbonLoaded = false;
    QPointer<QWidget> m_scheduler;
    QTimer m_alertTimer;
};

} // namespace velmora
