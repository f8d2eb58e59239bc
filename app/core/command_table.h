#pragma once
// The main window's commands as data: what each command is called, which key runs it,
// which window class it opens, and where the built-in ribbon puts it. The ribbon, the
// quick-access bar, the application menu and the customisation dialog are all drawn
// from this table, so a command is described once.

#include <QList>
#include <QString>
#include <QStringList>

namespace velmora {

enum class CommandKind {
    ListWindow,  // an MDI child found again by class name (qGetClass)
    ToolWindow,  // a modal window, created for the call and destroyed on close
    TopWindow,   // a stay-on-top window shown without blocking
    Report,      // the report parameter window for `reportName`
    Builtin,     // handled by the main window itself
    UserCommand, // a row of COMANDOS, run by the user-command handler
};

struct CommandDef {
    QString name;        // the action's name ("ActionListClientes"); also the ribbon item's id
    QString caption;     // Spanish, translated when shown
    QString shortcut;    // portable key text ("F5", "Ctrl+F2"); empty for none
    CommandKind kind = CommandKind::Builtin;
    QString windowClass; // the class opened by name
    QString reportName;  // Report: the template's number ("8")
    QString icon;        // icon name (resources/app/icons/<icon>.svg) or, for user commands, a file path
};

struct RibbonItem {
    QString command;
    bool large = true;
    bool operator==(const RibbonItem&) const = default;
};

struct RibbonGroup {
    QString name;    // stable id kept in ribbon.ini ("BarArchivosVenta")
    QString caption;
    QList<RibbonItem> items;
    bool operator==(const RibbonGroup&) const = default;
};

struct RibbonTab {
    QString name;    // stable id ("Ventas")
    QString caption;
    bool visible = true;
    QList<RibbonGroup> groups;
    bool operator==(const RibbonTab&) const = default;
};

// What the user arranges: the tabs with their groups and buttons, and the quick-access bar.
struct RibbonLayout {
    QList<RibbonTab> tabs;
    QStringList quickAccess;
    bool operator==(const RibbonLayout&) const = default;

    RibbonGroup* group(const QString& name);
    const RibbonGroup* group(const QString& name) const;
    // Every command placed anywhere in the tabs (a command may sit in several groups).
    QStringList placedCommands() const;
};

class CommandTable {
public:
    // The program's own commands.
    static const CommandTable& builtin();

    const QList<CommandDef>& commands() const { return m_commands; }
    const CommandDef* find(const QString& name) const;
    // The built-in ribbon: tabs, groups, buttons and the quick-access bar.
    const RibbonLayout& defaultLayout() const { return m_layout; }
    // The application menu, top to bottom; "-" is a separator.
    const QStringList& applicationMenu() const { return m_appMenu; }

    // The user commands of COMANDOS join the table under their Nombre (a name that is
    // already a command's is refused: the built-in one keeps it).
    bool addUserCommand(const CommandDef& command);

private:
    QList<CommandDef> m_commands;
    RibbonLayout m_layout;
    QStringList m_appMenu;
};

// Key tips for a row of captions: the first letter of each that no earlier caption took,
// else the first free letter of the caption, else the first letter followed by a digit.
// Always unique and upper case.
QStringList assignKeyTips(const QStringList& captions, const QStringList& taken = {});

} // namespace velmora
