/*
 * A dialog that edits a copy of a ribbon layout. The left tree lists the available commands; the
 * right tree shows the quick-access bar and every tab with its groups and buttons. Each edit
 * changes m_layout, through ribbon_edit or the quickAccess list. rebuildTree then recreates the
 * right tree, and the affected row is selected again by group name and index stored in item data.
 * Tab check boxes set visibility directly, and reset copies the defaults back.
 */
#include "app/ui/ribbon/ribbon_customize_dialog.h"

#include "app/core/ribbon_layout_file.h"
#include "app/ui/command_icons.h"
#include "data/localization/shown_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Rows are addressed by group name and index rather than by item pointer, because every edit
// recreates the tree.
constexpr int kGroupRole = Qt::UserRole;     // group name (on groups and their buttons)
constexpr int kIndexRole = Qt::UserRole + 1; // button index in its group; -1 on groups
constexpr int kTabRole = Qt::UserRole + 2;   // tab index, on tab rows
constexpr int kCommandRole = Qt::UserRole + 3;

} // namespace

RibbonCustomizeDialog::RibbonCustomizeDialog(const CommandTable& commands, const RibbonLayout& layout,
                                             const RibbonLayout& defaults, Translate translate, QWidget* parent)
    : QDialog(parent), m_commands(commands), m_layout(layout), m_defaults(defaults), m_tr(std::move(translate))
{
    setObjectName(QStringLiteral("FormCustomBars"));
    setWindowTitle(m_tr(VTEXT("Personalizar la cinta de opciones")));
    resize(760, 520);

    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(m_tr(VTEXT("Comandos disponibles:")), this));
    m_available = new QTreeWidget(this);
    m_available->setObjectName(QStringLiteral("TreeComandos"));
    m_available->setHeaderHidden(true);
    m_available->setIconSize(QSize(16, 16));
    left->addWidget(m_available, 1);
    columns->addLayout(left, 1);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    m_add = new QPushButton(m_tr(VTEXT("Añadir")) + QStringLiteral("  →"), this);
    m_remove = new QPushButton(QStringLiteral("←  ") + m_tr(VTEXT("Quitar")), this);
    m_up = new QPushButton(QStringLiteral("↑  ") + m_tr(VTEXT("Subir")), this);
    m_down = new QPushButton(QStringLiteral("↓  ") + m_tr(VTEXT("Bajar")), this);
    m_large = new QCheckBox(m_tr(VTEXT("Botón grande")), this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_add, m_remove, m_up, m_down, m_large})
        middle->addWidget(w);
    middle->addSpacing(24);
    auto* resetButton = new QPushButton(m_tr(VTEXT("Restablecer")), this);
    middle->addWidget(resetButton);
    middle->addStretch(2);
    columns->addLayout(middle);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(m_tr(VTEXT("Cinta de opciones:")), this));
    m_ribbon = new QTreeWidget(this);
    m_ribbon->setObjectName(QStringLiteral("TreeCinta"));
    m_ribbon->setHeaderHidden(true);
    m_ribbon->setIconSize(QSize(16, 16));
    right->addWidget(m_ribbon, 1);
    columns->addLayout(right, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(m_tr(VTEXT("Aceptar")));
    buttons->button(QDialogButtonBox::Cancel)->setText(m_tr(VTEXT("Cancelar")));
    outer->addWidget(buttons);

    // Available commands: the program's, then the user's.
    auto* programItems = new QTreeWidgetItem(m_available, {m_tr(VTEXT("Comandos del programa"))});
    auto* userItems = new QTreeWidgetItem(m_available, {m_tr(VTEXT("Comandos de usuario"))});
    for (const CommandDef& c : m_commands.commands()) {
        // These two commands are never offered in the list.
        if (c.name == u"ActionCustomBars" || c.name == u"ActionCopiar")
            continue;
        auto* parentItem = c.kind == CommandKind::UserCommand ? userItems : programItems;
        auto* item = new QTreeWidgetItem(parentItem, {m_tr(c.caption).trimmed()});
        item->setIcon(0, commandIcon(c));
        item->setData(0, kCommandRole, c.name);
        item->setToolTip(0, c.name);
    }
    for (QTreeWidgetItem* top : {programItems, userItems}) {
        top->setFlags(Qt::ItemIsEnabled);
        top->setExpanded(true);
        // Both branches are sorted by caption and can be expanded but not selected.
        top->sortChildren(0, Qt::AscendingOrder);
    }
    // The user branch is hidden when there are no user commands.
    userItems->setHidden(userItems->childCount() == 0);

    rebuildTree();

    connect(m_add, &QPushButton::clicked, this, &RibbonCustomizeDialog::addSelected);
    connect(m_remove, &QPushButton::clicked, this, &RibbonCustomizeDialog::removeSelected);
    connect(m_up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(m_large, &QCheckBox::clicked, this, &RibbonCustomizeDialog::toggleLarge);
    connect(resetButton, &QPushButton::clicked, this, &RibbonCustomizeDialog::reset);
    connect(m_available, &QTreeWidget::currentItemChanged, this, &RibbonCustomizeDialog::updateButtons);
    connect(m_available, &QTreeWidget::itemDoubleClicked, this, &RibbonCustomizeDialog::addSelected);
    connect(m_ribbon, &QTreeWidget::currentItemChanged, this, &RibbonCustomizeDialog::updateButtons);
    connect(m_ribbon, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // m_building is set while rebuildTree sets check states, so only the user's clicks change
        // a tab's visibility.
        if (m_building || !item->data(0, kTabRole).isValid())
            return;
        m_layout.tabs[item->data(0, kTabRole).toInt()].visible = item->checkState(0) == Qt::Checked;
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButtons();
}

QList<RibbonItem>* RibbonCustomizeDialog::items(const QString& group)
{
    // The quick-access bar holds plain command names rather than RibbonItems, so callers handle it
    // apart; an unknown group also gives null.
    if (group == kQuickAccess)
        return nullptr;
    RibbonGroup* g = m_layout.group(group);
    return g ? &g->items : nullptr;
}

void RibbonCustomizeDialog::rebuildTree()
{
    // The current selection is saved as group and index before the clear and selected again
    // afterwards.
    m_building = true;
    QString keepGroup;
    int keepIndex = -1;
    selection(&keepGroup, &keepIndex);
    m_ribbon->clear();
    auto addButtons = [this](QTreeWidgetItem* parent, const QString& group, const QList<RibbonItem>& list) {
        for (int i = 0; i < list.size(); ++i) {
            const CommandDef* c = m_commands.find(list[i].command);
            const QString caption = c ? m_tr(c->caption).trimmed() : list[i].command;
            auto* item = new QTreeWidgetItem(parent, {caption});
            if (c)
                item->setIcon(0, commandIcon(*c));
            item->setData(0, kGroupRole, group);
            item->setData(0, kIndexRole, i);
            item->setData(0, kCommandRole, list[i].command);
            // Small buttons are shown in italics.
            if (!list[i].large) {
                QFont small = item->font(0);
                small.setItalic(true);
                item->setFont(0, small);
            }
        }
    };
    auto* quick = new QTreeWidgetItem(m_ribbon, {m_tr(VTEXT("Barra de acceso rápido"))});
    quick->setData(0, kGroupRole, kQuickAccess);
    quick->setData(0, kIndexRole, -1);
    // Quick-access entries are wrapped as small items so one lambda can list them.
    QList<RibbonItem> quickItems;
    for (const QString& c : m_layout.quickAccess)
        quickItems.append({c, false});
    addButtons(quick, kQuickAccess, quickItems);
    quick->setExpanded(true);
    for (int t = 0; t < m_layout.tabs.size(); ++t) {
        const RibbonTab& tab = m_layout.tabs[t];
        auto* tabItem = new QTreeWidgetItem(m_ribbon, {m_tr(tab.caption).trimmed()});
        tabItem->setData(0, kTabRole, t);
        tabItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        tabItem->setCheckState(0, tab.visible ? Qt::Checked : Qt::Unchecked);
        QFont bold = tabItem->font(0);
        bold.setBold(true);
        tabItem->setFont(0, bold);
        for (const RibbonGroup& g : tab.groups) {
            auto* groupItem = new QTreeWidgetItem(tabItem, {m_tr(g.caption).trimmed()});
            groupItem->setData(0, kGroupRole, g.name);
            groupItem->setData(0, kIndexRole, -1);
            addButtons(groupItem, g.name, g.items);
            groupItem->setExpanded(true);
        }
        tabItem->setExpanded(true);
    }
    m_building = false;
    if (!keepGroup.isEmpty())
        selectItem(keepGroup, keepIndex);
    updateButtons();
}

bool RibbonCustomizeDialog::selection(QString* group, int* index) const
{
    const QTreeWidgetItem* item = m_ribbon ? m_ribbon->currentItem() : nullptr;
    // Tab rows carry no group role, so a selected tab counts as no selection; a group row gives
    // index -1.
    if (!item || !item->data(0, kGroupRole).isValid())
        return false;
    *group = item->data(0, kGroupRole).toString();
    *index = item->data(0, kIndexRole).toInt();
    return true;
}

void RibbonCustomizeDialog::selectItem(const QString& group, int index)
{
    for (QTreeWidgetItemIterator it(m_ribbon); *it; ++it)
        if ((*it)->data(0, kGroupRole).toString() == group && (*it)->data(0, kIndexRole).toInt() == index) {
            m_ribbon->setCurrentItem(*it);
            return;
        }
}

void RibbonCustomizeDialog::selectCommand(const QString& command)
{
    for (QTreeWidgetItemIterator it(m_available); *it; ++it)
        if ((*it)->data(0, kCommandRole).toString() == command) {
            m_available->setCurrentItem(*it);
            return;
        }
}

void RibbonCustomizeDialog::addSelected()
{
    const QTreeWidgetItem* source = m_available->currentItem();
    QString group;
    int index = -1;
    if (!source || !source->data(0, kCommandRole).isValid() || !selection(&group, &index))
        return;
    const QString command = source->data(0, kCommandRole).toString();
    // For example, with button 2 selected the command goes in at 3; with a group row selected
    // (index -1) it is appended.
    int position = index + 1; // after the selected button; at the end of a selected group
    if (group == kQuickAccess) {
        // The quick-access bar takes each command only once.
        if (m_layout.quickAccess.contains(command))
            return;
        position = index < 0 ? int(m_layout.quickAccess.size()) : position;
        m_layout.quickAccess.insert(position, command);
    } else {
        QList<RibbonItem>* list = items(group);
        if (!list)
            return;
        position = index < 0 ? int(list->size()) : position;
        // A command added to a group always starts as a large button.
        ribbon_edit::addItem(m_layout, group, command, position, true);
    }
    rebuildTree();
    selectItem(group, position);
}

void RibbonCustomizeDialog::removeSelected()
{
    QString group;
    int index = -1;
    if (!selection(&group, &index) || index < 0)
        return;
    if (group == kQuickAccess)
        m_layout.quickAccess.removeAt(index);
    else
        ribbon_edit::removeItem(m_layout, group, index);
    rebuildTree();
    // After removal, the row now at the same index is selected, or the last one. Removing a
    // group's only button gives min(0, -1) = -1, which selects the group row itself.
    const int count = group == kQuickAccess ? int(m_layout.quickAccess.size()) : int(items(group)->size());
    selectItem(group, std::min(index, count - 1));
}

void RibbonCustomizeDialog::moveSelected(int delta)
{
    QString group;
    int index = -1;
    if (!selection(&group, &index) || index < 0)
        return;
    if (group == kQuickAccess) {
        const int to = index + delta;
        if (to < 0 || to >= m_layout.quickAccess.size())
            return;
        m_layout.quickAccess.move(index, to);
        rebuildTree();
        selectItem(group, to);
        return;
    }
    const int size = int(items(group)->size());
    QString toGroup = group;
    int to = index + delta;
    // Moving up past the first button appends it to the previous group; moving down past the last
    // button puts it first in the next group, across tab boundaries. The first and last groups
    // stop the move.
    if (to < 0 || to >= size) {
        // Past the first or last button: into the neighbouring group (in tab order).
        QStringList order;
        for (const RibbonTab& t : m_layout.tabs)
            for (const RibbonGroup& g : t.groups)
                order << g.name;
        const qsizetype at = order.indexOf(group) + delta;
        if (at < 0 || at >= order.size())
            return;
        toGroup = order[at];
        to = delta < 0 ? int(items(toGroup)->size()) : 0;
    }
    // The tree is rebuilt only when ribbon_edit reports that the move was made.
    if (ribbon_edit::moveItem(m_layout, group, index, toGroup, to)) {
        rebuildTree();
        selectItem(toGroup, to);
    }
}

void RibbonCustomizeDialog::toggleLarge()
{
    QString group;
    int index = -1;
    // Quick-access entries have no size, so the check box does nothing for them.
    if (!selection(&group, &index) || index < 0 || group == kQuickAccess)
        return;
    ribbon_edit::setLarge(m_layout, group, index, !(*items(group))[index].large);
    rebuildTree();
    selectItem(group, index);
}

void RibbonCustomizeDialog::reset()
{
    // Discards every edit, tab visibility included; the old selection comes back only if its group
    // and index still exist.
    m_layout = m_defaults;
    rebuildTree();
}

void RibbonCustomizeDialog::updateButtons()
{
    QString group;
    int index = -1;
    const bool selected = selection(&group, &index);
    const QTreeWidgetItem* source = m_available->currentItem();
    // Add needs a command row on the left and any group or button row on the right; the other
    // buttons need a button row.
    m_add->setEnabled(selected && source && source->data(0, kCommandRole).isValid());
    m_remove->setEnabled(selected && index >= 0);
    m_up->setEnabled(selected && index >= 0);
    m_down->setEnabled(selected && index >= 0);
    const bool button = selected && index >= 0 && group != kQuickAccess;
    m_large->setEnabled(button);
    m_large->setChecked(button && (*items(group))[index].large);
}

} // namespace velmora
