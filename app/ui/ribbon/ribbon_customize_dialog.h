#pragma once
// The ribbon's customisation dialog (Ctrl+F2): every command on the left, the tabs with
// their groups and buttons on the right. Buttons are added to a group, removed, moved
// up and down (across group borders too), made large or small; tabs are shown or
// hidden; the quick-access bar is edited the same way. The dialog edits a copy of the
// layout; the caller takes layout() when it closes with OK.

#include "app/core/command_table.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class RibbonCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString&)>;
    RibbonCustomizeDialog(const CommandTable& commands, const RibbonLayout& layout, const RibbonLayout& defaults,
                          Translate translate, QWidget* parent = nullptr);

    const RibbonLayout& layout() const { return m_layout; }

    // The edits behind the buttons, usable without the mouse (and by tests).
    // `group` is a group name or kQuickAccess.
    static inline const QString kQuickAccess = QStringLiteral("@QuickAccess");
    void selectItem(const QString& group, int index);
    void selectCommand(const QString& command);
    void addSelected();
    void removeSelected();
    void moveSelected(int delta);
    void toggleLarge();
    void reset();

private:
    void rebuildTree();
    void updateButtons();
    // The selected group and position (index -1: the group itself is selected).
    bool selection(QString* group, int* index) const;
    QList<RibbonItem>* items(const QString& group);

    const CommandTable& m_commands;
    RibbonLayout m_layout;
    RibbonLayout m_defaults;
    Translate m_tr;

    QTreeWidget* m_available = nullptr;
    QTreeWidget* m_ribbon = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QCheckBox* m_large = nullptr;
    bool m_building = false;
};

} // namespace velmora
