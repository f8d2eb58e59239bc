#pragma once
// The ribbon of the main window: an application button with its menu, the quick-access
// bar, the tabs, and under the current tab its groups of large and small buttons.
// Buttons are bound to the main window's actions by command name, so a layout change
// rebuilds the widgets and never touches what the commands do. Alt shows key tips.

#include "app/core/command_table.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace velmora {

struct RibbonColors {
    QColor background = QColor(0xf3, 0xf3, 0xf3);
    QColor tabBar = QColor(0x2b, 0x57, 0x9a);
    QColor tabText = QColor(0xff, 0xff, 0xff);
    QColor tabSelected = QColor(0xf3, 0xf3, 0xf3);
    QColor accent = QColor(0x1e, 0x46, 0x82);
    QColor accentText = QColor(0xff, 0xff, 0xff);
    QColor buttonText = QColor(0x26, 0x26, 0x26);
    QColor buttonHover = QColor(0xd5, 0xe1, 0xf2);
    QColor buttonPressed = QColor(0xa3, 0xbd, 0xe3);
    QColor groupCaption = QColor(0x60, 0x60, 0x60);
    QColor separator = QColor(0xd0, 0xd0, 0xd0);
};

class RibbonBar : public QWidget {
    Q_OBJECT
public:
    using ActionLookup = std::function<QAction*(const QString& command)>;
    using Translate = std::function<QString(const QString&)>;

    RibbonBar(const CommandTable& commands, ActionLookup actions, Translate translate, QWidget* parent = nullptr);

    void setRibbonLayout(const RibbonLayout& layout);
    const RibbonLayout& ribbonLayout() const { return m_layout; }
    void setApplicationMenu(QMenu* menu);
    // The text at the right of the tab strip (the program and the company).
    void setTitle(const QString& title);
    void setColors(const RibbonColors& colors);
    // Touch mode: larger buttons and spacing.
    void setTouchMode(bool touch);
    // Translates tab and group captions again (after a language change).
    void retranslate() { rebuild(); }

    int currentTab() const;
    QString currentTabName() const;
    void setCurrentTab(const QString& name);
    // The button showing `command` in the current page or the quick-access bar, for tests.
    QToolButton* buttonFor(const QString& command) const;
    QStringList visibleTabNames() const;

    bool keyTipsShown() const { return !m_tips.isEmpty(); }
    // Key tips: tab level first, then the buttons of the chosen tab.
    void showKeyTips();
    void hideKeyTips();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* buildPage(const RibbonTab& tab);
    QToolButton* makeButton(const QString& command, bool large, QWidget* parent);
    void applyStyle();
    void showButtonTips();
    bool handleTipKey(const QString& key);
    QLabel* addTip(QWidget* target, const QString& text, bool below);

    const CommandTable& m_commands;
    ActionLookup m_actions;
    Translate m_tr;
    RibbonLayout m_layout;
    RibbonColors m_colors;
    bool m_touch = false;

    QToolButton* m_appButton = nullptr;
    QWidget* m_quickBar = nullptr;
    QHBoxLayout* m_quickLayout = nullptr;
    QTabBar* m_tabs = nullptr;
    QLabel* m_title = nullptr;
    QStackedWidget* m_pages = nullptr;
    QList<int> m_tabIndexes; // layout index of each shown tab
    QHash<QString, QPointer<QToolButton>> m_buttons; // current page and quick access, by command
    QList<QToolButton*> m_pageButtons;

    enum class TipLevel { None, Tabs, Buttons };
    TipLevel m_tipLevel = TipLevel::None;
    QList<QLabel*> m_tips;
    QHash<QString, std::function<void()>> m_tipActions;
    QString m_typed;
    bool m_altAlone = false;
};

} // namespace velmora
