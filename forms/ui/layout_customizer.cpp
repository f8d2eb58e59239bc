/*
 * A non-modal dialog that edits a copy of a LayoutControl's arrangement as a tree of checkable
 * nodes: one node per entry, nested by parent name, with the check state for visibility. Each node
 * carries its element's name, kind, fixed size and original caption in item-data roles. The user
 * reorders nodes with the buttons or by dragging, renames them in place, adds groups and sets item
 * sizes in the spin boxes. On accept the tree is read back, in pre-order, into an arrangement that
 * is applied to the control. Reject applies nothing.
 */
#include "forms/ui/layout_customizer.h"

#include "data/localization/shown_text.h"
#include "forms/ui/layout_control.h"
#include "forms/ui/main_config.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora::forms {

namespace {

constexpr int kNameRole = Qt::UserRole;
// Two more roles without constants are also used: UserRole + 2 holds the item's fixed size, and
// UserRole + 3 holds the caption the node started with.
constexpr int kKindRole = Qt::UserRole + 1;

bool isGroupNode(const QTreeWidgetItem* node)
{
    // Both Group and TabbedGroup count as groups; a null node does not.
    return node && node->data(0, kKindRole).toInt() != int(LayoutArrangementEntry::Kind::Item);
}

} // namespace

LayoutCustomizer::LayoutCustomizer(LayoutControl* control)
    : QDialog(control->window()), m_control(control), m_original(control->arrangement())
{
    setObjectName(QStringLiteral("LayoutCustomizer"));
    setWindowTitle(uiText(VTEXT("Personalizar")));
    setModal(false);

    m_tree = new QTreeWidget(this);
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    // Drag and drop moves nodes within this tree only; the drop-enabled flags allow drops onto
    // group nodes alone.
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);

    auto* up = new QPushButton(uiText(VTEXT("Subir")), this);
    auto* down = new QPushButton(uiText(VTEXT("Bajar")), this);
    auto* group = new QPushButton(uiText(VTEXT("Nuevo grupo")), this);
    connect(up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelected(1); });
    connect(group, &QPushButton::clicked, this, &LayoutCustomizer::addGroup);

    m_width = new QSpinBox(this);
    m_height = new QSpinBox(this);
    for (QSpinBox* s : {m_width, m_height}) {
        s->setRange(0, 4000);
        // The value 0 shows this special text and means the item keeps its natural size.
        s->setSpecialValueText(uiText(VTEXT("Automático")));
    }
    auto* sizes = new QFormLayout;
    sizes->addRow(uiText(VTEXT("Ancho")), m_width);
    sizes->addRow(uiText(VTEXT("Alto")), m_height);
    auto storeSize = [this] {
        QTreeWidgetItem* node = m_tree->currentItem();
        // Only item nodes store a size; group nodes are left unchanged.
        if (node && !isGroupNode(node))
            node->setData(0, Qt::UserRole + 2, QSize(m_width->value(), m_height->value()));
    };
    connect(m_width, &QSpinBox::valueChanged, this, storeSize);
    connect(m_height, &QSpinBox::valueChanged, this, storeSize);

    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addWidget(group);
    side->addLayout(sizes);
    side->addStretch();

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(uiText(VTEXT("Aceptar")), QDialogButtonBox::AcceptRole);
    buttons->addButton(uiText(VTEXT("Cancelar")), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &LayoutCustomizer::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LayoutCustomizer::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 1);
    body->addLayout(side);
    auto* main = new QVBoxLayout(this);
    main->addLayout(body);
    main->addWidget(buttons);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, &LayoutCustomizer::selectionChanged);
    fill();
    resize(420, 480);
}

void LayoutCustomizer::fill()
{
    m_tree->clear();
    QHash<QString, QTreeWidgetItem*> nodes;
    for (const LayoutArrangementEntry& e : m_original.entries) {
        // Lookup by case-folded name, as the control matches names. In pre-order a parent's node
        // already exists, and the root's empty parent finds no node, which makes it top-level.
        QTreeWidgetItem* parent = nodes.value(e.parent.toCaseFolded());
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        QString text = e.caption;
        if (text.isEmpty())
            text = e.name;
        node->setText(0, text);
        node->setData(0, kNameRole, e.name);
        node->setData(0, kKindRole, int(e.kind));
        node->setData(0, Qt::UserRole + 2, e.size);
        node->setData(0, Qt::UserRole + 3, e.caption);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        // The root node can be neither dragged nor renamed.
        if (parent)
            flags |= Qt::ItemIsDragEnabled | Qt::ItemIsEditable;
        if (e.kind != LayoutArrangementEntry::Kind::Item)
            flags |= Qt::ItemIsDropEnabled;
        node->setFlags(flags);
        node->setCheckState(0, e.visible ? Qt::Checked : Qt::Unchecked);
        if (e.kind != LayoutArrangementEntry::Kind::Item)
            nodes.insert(e.name.toCaseFolded(), node);
    }
    // Elements live under the root group only; nothing is dropped beside it.
    m_tree->invisibleRootItem()->setFlags(Qt::ItemIsEnabled);
    m_tree->expandAll();
}

void LayoutCustomizer::selectionChanged()
{
    QTreeWidgetItem* node = m_tree->currentItem();
    const bool item = node && !isGroupNode(node);
    m_width->setEnabled(item);
    m_height->setEnabled(item);
    const QSize size = item ? node->data(0, Qt::UserRole + 2).toSize() : QSize();
    // The signals are blocked so that loading the spin boxes does not write the values back
    // through storeSize. A node without a valid size shows 0.
    const QSignalBlocker bw(m_width), bh(m_height);
    m_width->setValue(size.isValid() ? size.width() : 0);
    m_height->setValue(size.isValid() ? size.height() : 0);
}

void LayoutCustomizer::moveSelected(int delta)
{
    QTreeWidgetItem* node = m_tree->currentItem();
    // The root cannot move. Other nodes move only among their siblings, and a step past either end
    // is ignored.
    if (!node || !node->parent())
        return;
    QTreeWidgetItem* parent = node->parent();
    const int from = parent->indexOfChild(node);
    const int to = from + delta;
    if (to < 0 || to >= parent->childCount())
        return;
    parent->takeChild(from);
    parent->insertChild(to, node);
    // Selection is set again because taking the node out of its parent clears it as the current
    // item.
    m_tree->setCurrentItem(node);
}

void LayoutCustomizer::addGroup()
{
    QTreeWidgetItem* at = m_tree->currentItem();
    if (!at)
        at = m_tree->topLevelItem(0);
    if (!at)
        return;
    // A new group goes into the selected group, or beside the selected item in that item's group.
    QTreeWidgetItem* parent = isGroupNode(at) ? at : at->parent();
    QString name;
    do {
        // The counter only grows, so names made in one session never repeat; the loop also skips
        // names the control already uses.
        name = QStringLiteral("dxLayoutGroupUser%1").arg(++m_newGroups);
    } while (m_control->findElement(name));
    auto* node = new QTreeWidgetItem(parent);
    const QString caption = uiText(VTEXT("Nuevo grupo"));
    node->setText(0, caption);
    node->setData(0, kNameRole, name);
    node->setData(0, kKindRole, int(LayoutArrangementEntry::Kind::Group));
    // The caption is recorded as the original one, so editedArrangement() keeps it even though it
    // is not empty.
    node->setData(0, Qt::UserRole + 3, caption);
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled
                   | Qt::ItemIsEditable | Qt::ItemIsDropEnabled);
    node->setCheckState(0, Qt::Checked);
    m_tree->setCurrentItem(node);
}

LayoutArrangement LayoutCustomizer::editedArrangement() const
{
    LayoutArrangement out;
    const std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* node,
                                                                            const QString& parent) {
        LayoutArrangementEntry e;
        e.name = node->data(0, kNameRole).toString();
        if (const LayoutArrangementEntry* old = m_original.find(e.name))
            e = *old;
        e.kind = LayoutArrangementEntry::Kind(node->data(0, kKindRole).toInt());
        e.parent = parent;
        // A caption left as the element's name (shown for captionless elements) stays empty.
        const QString text = node->text(0);
        const QString oldCaption = node->data(0, Qt::UserRole + 3).toString();
        // For example, a captionless element's node displays its name; if that text was left as it
        // is, the caption stays empty rather than becoming the name.
        e.caption = (oldCaption.isEmpty() && text == e.name) ? QString() : text;
        e.visible = node->checkState(0) == Qt::Checked;
        e.size = node->data(0, Qt::UserRole + 2).toSize();
        out.entries.append(e);
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), e.name);
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i), QString());
    return out;
}

void LayoutCustomizer::accept()
{
    m_control->applyArrangement(editedArrangement());
    // QDialog::accept() emits finished, which makes the control end customization and store the
    // new arrangement.
    QDialog::accept();
}

} // namespace velmora::forms
