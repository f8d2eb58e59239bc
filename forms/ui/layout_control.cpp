/*
 * Builds and rearranges a tree of named layout widgets. Each group keeps an ordered list of items
 * and subgroups, and rebuilds its Qt container from that list whenever its border, orientation,
 * caption, visibility or children change; the container is a group box, a plain widget with a box
 * layout, or a tab widget. An item pairs an optional caption label with one control, and a
 * vertical box group lines those captions up in one column. LayoutControl owns the root group,
 * creates elements and finds them by case-insensitive name, and converts the tree to and from a
 * flat pre-order LayoutArrangement stored in an ini file. Customization runs one non-modal
 * LayoutCustomizer at a time and stores the arrangement when it ends, if a file name is set.
 */
#include "forms/ui/layout_control.h"

#include "forms/ui/layout_customizer.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>

namespace velmora::forms {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QBoxLayout* newBox(Qt::Orientation o, QWidget* parent)
{
    // Horizontal groups lay their elements out left to right and vertical ones top to bottom;
    // rebuild() later removes the 4-pixel margins for borderless groups, pages and the root.
    auto* box = new QBoxLayout(o == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, parent);
    box->setContentsMargins(4, 4, 4, 4);
    box->setSpacing(4);
    return box;
}

} // namespace

// ---- LayoutItem

LayoutItem::LayoutItem(LayoutControl* control, const QString& name, QWidget* parent)
    : QWidget(parent), m_layout(control)
{
    setObjectName(name);
    m_box = new QHBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setObjectName(QString());
    m_box->addWidget(m_label);
    // The label stays hidden until a non-empty caption arrives through updateCaption().
    m_label->hide();
}

void LayoutItem::setCaption(const QString& caption)
{
    m_caption = caption;
    updateCaption();
}

void LayoutItem::updateCaption()
{
    m_label->setText(m_caption);
    m_label->setVisible(!m_caption.isEmpty());
    // The buddy makes a mnemonic in the caption move focus to the control.
    if (m_control)
        m_label->setBuddy(m_control);
    // The caption's width has changed, so the enclosing group recomputes its shared caption
    // column.
    if (LayoutGroup* g = group())
        g->alignCaptions();
}

int LayoutItem::captionWidth() const
{
    return m_caption.isEmpty() ? 0 : m_label->sizeHint().width();
}

void LayoutItem::setCaptionColumn(int width)
{
    m_label->setMinimumWidth(m_caption.isEmpty() ? 0 : width);
}

void LayoutItem::setControl(QWidget* control)
{
    if (m_control == control)
        return;
    // The old control is taken out of the layout, hidden, unparented and deleted later, so an item
    // keeps exactly one control.
    if (m_control) {
        m_box->removeWidget(m_control);
        m_control->hide();
        m_control->setParent(nullptr);
        m_control->deleteLater();
    }
    m_control = control;
    if (control) {
        // Stretch 1 gives the control all the width the label does not use.
        m_box->addWidget(control, 1);
        control->show();
    }
    updateCaption();
}

void LayoutItem::setShown(bool shown)
{
    m_shown = shown;
    LayoutGroup* g = group();
    // In a tab set a hidden element is a hidden tab, so the whole tab set is rebuilt instead of
    // the item hiding itself.
    if (g && g->tabbed()) {
        g->rebuild();  // a page is hidden through its tab
    } else if (g) {
        setVisible(shown);
        g->alignCaptions();
    }
}

void LayoutItem::setFixedItemSize(QSize size)
{
    m_fixedSize = size;
    // Only a size with both sides positive becomes the minimum size. For example, QSize(120, 0)
    // counts as empty, so it resets the minimum to 0 x 0 and the item returns to its natural size.
    if (size.isValid() && !size.isEmpty())
        setMinimumSize(size);
    else
        setMinimumSize(0, 0);
}

LayoutGroup* LayoutItem::group() const
{
    // Walks up past the container widgets (group box, plain container, tab widget) to the nearest
    // enclosing LayoutGroup.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* g = qobject_cast<LayoutGroup*>(w))
            return g;
    return nullptr;
}

// ---- LayoutGroup

LayoutGroup::LayoutGroup(LayoutControl* control, const QString& name, Kind kind, QWidget* parent)
    : QWidget(parent), m_layout(control), m_kind(kind)
{
    setObjectName(name);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // At construction the parent group and the LayoutControl's fields may not be set yet; the add
    // methods in LayoutControl rebuild again once they are.
    rebuild();
}

void LayoutGroup::setCaption(const QString& caption)
{
    m_caption = caption;
    if (m_frame)
        m_frame->setTitle(caption);
    // A tab page shows its caption as the tab text, so the tab set is rebuilt; a tab set rebuilds
    // itself to refresh its own state.
    if (LayoutGroup* p = parentGroup(); p && p->tabbed())
        p->rebuild();
    else if (m_tabs)
        rebuild();
}

void LayoutGroup::setBorder(bool on)
{
    if (m_border == on)
        return;
    m_border = on;
    rebuild();
}

void LayoutGroup::setOrientation(Qt::Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    rebuild();
}

void LayoutGroup::setShown(bool shown)
{
    m_shown = shown;
    // A group that is a tab page is hidden through its tab rather than through its own visibility.
    if (LayoutGroup* p = parentGroup(); p && p->tabbed())
        p->rebuild();
    else
        setVisible(shown);
}

LayoutGroup* LayoutGroup::parentGroup() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* g = qobject_cast<LayoutGroup*>(w))
            return g;
    return nullptr;
}

void LayoutGroup::insertElement(QWidget* element, int index)
{
    // Null, or inserting a group into itself, is ignored.
    if (!element || element == this)
        return;
    LayoutGroup* old = nullptr;
    if (auto* item = qobject_cast<LayoutItem*>(element))
        old = item->group();
    else if (auto* g = qobject_cast<LayoutGroup*>(element))
        old = g->parentGroup();
    // The element leaves its previous group, which parks it hidden under that group until this
    // group's rebuild reparents it into the new container.
    if (old && old != this)
        old->removeElement(element);
    // Removing it here as well means a move inside the same group cannot leave a duplicate entry.
    m_elements.removeAll(element);
    // Any negative index, including -1, or any index past the end appends the element.
    if (index < 0 || index > m_elements.size())
        index = int(m_elements.size());
    m_elements.insert(index, element);
    rebuild();
}

void LayoutGroup::removeElement(QWidget* element)
{
    if (!m_elements.removeAll(element))
        return;
    element->hide();
    // The element stays alive as a hidden child of this group; it is not deleted.
    element->setParent(this);
    rebuild();
}

int LayoutGroup::currentPage() const
{
    return m_tabs ? m_tabs->currentIndex() : -1;
}

void LayoutGroup::setCurrentPage(int index)
{
    if (m_tabs && index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

static bool elementShown(QWidget* w)
{
    if (auto* i = qobject_cast<LayoutItem*>(w))
        return i->shown();
    if (auto* g = qobject_cast<LayoutGroup*>(w))
        return g->shown();
    return true;
}

// Lays the children out again in a fresh container: the container's kind depends on
// the border, the orientation, and whether the group is a tab set or a tab page.
void LayoutGroup::rebuild()
{
    // The current tab is read before the tab widget is deleted, so the same page can be selected
    // again.
    const int page = m_tabs ? m_tabs->currentIndex() : -1;
    // Keep the children alive while the old container goes.
    for (QWidget* e : std::as_const(m_elements)) {
        e->hide();
        e->setParent(this);
    }
    // The children were reparented above, so deleting the old container does not delete them.
    delete m_tabs;
    m_tabs = nullptr;
    delete m_frame;
    m_frame = nullptr;
    m_box = nullptr;
    // The borderless container is found by its fixed object name, because m_box is the only
    // pointer kept to it.
    if (auto* old = findChild<QWidget*>(QStringLiteral("qt_layout_container"), Qt::FindDirectChildrenOnly))
        delete old;

    auto* outer = static_cast<QVBoxLayout*>(layout());
    LayoutGroup* parent = parentGroup();
    // A page of a tab set never gets a frame, because the tab itself already carries the caption.
    const bool isPage = parent && parent->tabbed();

    if (m_kind == Kind::Tabbed) {
        m_tabs = new QTabWidget(this);
        outer->addWidget(m_tabs);
        for (QWidget* e : std::as_const(m_elements)) {
            QString text;
            if (auto* g = qobject_cast<LayoutGroup*>(e))
                text = g->caption();
            else if (auto* i = qobject_cast<LayoutItem*>(e))
                text = i->caption();
            const int at = m_tabs->addTab(e, text);
            // A hidden page keeps its place among the tabs, but its tab is not shown.
            m_tabs->setTabVisible(at, elementShown(e));
        }
        if (page >= 0 && page < m_tabs->count())
            m_tabs->setCurrentIndex(page);
        return;
    }

    QWidget* container;
    // A frame is drawn only for a bordered group that is neither a tab page nor the root.
    if (m_border && !isPage && this != m_layout->root()) {
        m_frame = new QGroupBox(m_caption, this);
        container = m_frame;
    } else {
        container = new QWidget(this);
        container->setObjectName(QStringLiteral("qt_layout_container"));
    }
    outer->addWidget(container);
    m_box = newBox(m_orientation, container);
    if (!m_border || isPage || this == m_layout->root())
        m_box->setContentsMargins(0, 0, 0, 0);
    for (QWidget* e : std::as_const(m_elements)) {
        m_box->addWidget(e);
        e->setVisible(elementShown(e));
    }
    alignCaptions();
    // Rebuilding a page's container changes the page widget's content only; the tab
    // set keeps the page.
}

void LayoutGroup::alignCaptions()
{
    QList<LayoutItem*> items;
    for (QWidget* e : std::as_const(m_elements))
        if (auto* i = qobject_cast<LayoutItem*>(e); i && i->group() == this)
            items << i;
    // Only a vertical box forms a caption column. In every other case width stays 0, which clears
    // the minimum widths set earlier.
    const bool column = m_kind == Kind::Box && m_orientation == Qt::Vertical;
    int width = 0;
    if (column)
        for (LayoutItem* i : std::as_const(items))
            if (i->shown())
                width = std::max(width, i->captionWidth());
    for (LayoutItem* i : std::as_const(items))
        i->setCaptionColumn(width);
}

// ---- LayoutControl

LayoutControl::LayoutControl(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dxLayoutControl"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // While the root is being constructed, m_root is still null, so its first rebuild does not
    // recognise it as the root and it still has a border.
    m_root = new LayoutGroup(this, QStringLiteral("dxLayoutControlGroup_Root"), LayoutGroup::Kind::Box, this);
    m_root->m_border = false;
    // The second rebuild, with the border off and m_root now set, replaces that frame with a
    // margin-free plain container.
    m_root->rebuild();
    outer->addWidget(m_root);
}

LayoutControl::~LayoutControl()
{
    // The dialog's parent is the window, not this control, so it is deleted here explicitly; the
    // QPointer is null if the dialog is already gone.
    delete m_customizer.data();
}

LayoutGroup* LayoutControl::addGroup(LayoutGroup* parent, const QString& name, const QString& caption,
                                     Qt::Orientation orientation, bool border)
{
    if (!parent)
        parent = m_root;
    auto* g = new LayoutGroup(this, name, LayoutGroup::Kind::Box, parent);
    // The fields are set directly so that setter calls do not trigger repeated rebuilds.
    g->m_caption = caption;
    g->m_border = border;
    g->m_orientation = orientation;
    parent->insertElement(g);
    // The group is rebuilt again now that its parent is known, so the border and page decisions
    // use its final settings.
    g->rebuild();
    return g;
}

LayoutGroup* LayoutControl::addTabbedGroup(LayoutGroup* parent, const QString& name, const QString& caption)
{
    if (!parent)
        parent = m_root;
    auto* g = new LayoutGroup(this, name, LayoutGroup::Kind::Tabbed, parent);
    g->m_caption = caption;
    parent->insertElement(g);
    return g;
}

LayoutItem* LayoutControl::addItem(LayoutGroup* parent, const QString& name, QWidget* control, const QString& caption)
{
    if (!parent)
        parent = m_root;
    auto* item = new LayoutItem(this, name, parent);
    item->setCaption(caption);
    item->setControl(control);
    parent->insertElement(item);
    return item;
}

LayoutItem* LayoutControl::findItem(const QString& name) const
{
    // findChildren searches the control's whole widget tree, which includes elements removed from
    // every group; the first match by case-insensitive name wins.
    for (LayoutItem* i : findChildren<LayoutItem*>())
        if (sameName(i->objectName(), name))
            return i;
    return nullptr;
}

LayoutGroup* LayoutControl::findGroup(const QString& name) const
{
    if (sameName(m_root->objectName(), name))
        return m_root;
    for (LayoutGroup* g : findChildren<LayoutGroup*>())
        if (sameName(g->objectName(), name))
            return g;
    return nullptr;
}

QWidget* LayoutControl::findElement(const QString& name) const
{
    // When an item and a group share a name, the item wins.
    if (LayoutItem* i = findItem(name))
        return i;
    return findGroup(name);
}

static void collect(LayoutGroup* g, QList<LayoutItem*>* items, QList<LayoutGroup*>* groups)
{
    // Pre-order traversal: each group is listed before its children, in element order.
    if (groups)
        groups->append(g);
    for (QWidget* e : g->elements()) {
        if (auto* i = qobject_cast<LayoutItem*>(e)) {
            if (items)
                items->append(i);
        } else if (auto* sub = qobject_cast<LayoutGroup*>(e)) {
            collect(sub, items, groups);
        }
    }
}

QList<LayoutItem*> LayoutControl::items() const
{
    QList<LayoutItem*> out;
    collect(m_root, &out, nullptr);
    return out;
}

QList<LayoutGroup*> LayoutControl::groups() const
{
    QList<LayoutGroup*> out;
    collect(m_root, nullptr, &out);
    return out;
}

LayoutItem* LayoutControl::firstItem(LayoutGroup* group) const
{
    if (!group)
        group = m_root;
    // A hidden group hides everything under it, so the search returns null there. Items that are
    // hidden or disabled are skipped, and the pages of a tab set are searched in tab order.
    if (!group->shown())
        return nullptr;
    for (QWidget* e : group->elements()) {
        if (auto* i = qobject_cast<LayoutItem*>(e)) {
            if (i->shown() && i->isEnabled())
                return i;
        } else if (auto* sub = qobject_cast<LayoutGroup*>(e)) {
            if (LayoutItem* found = firstItem(sub))
                return found;
        }
    }
    return nullptr;
}

bool LayoutControl::moveElement(QWidget* element, LayoutGroup* group, int index)
{
    if (!element || !group || element == m_root)
        return false;
    if (auto* g = qobject_cast<LayoutGroup*>(element)) {
        // No group inside itself or inside one of its own groups.
        for (LayoutGroup* p = group; p; p = p->parentGroup())
            if (p == g)
                return false;
    }
    group->insertElement(element, index);
    return true;
}

LayoutArrangement LayoutControl::arrangement() const
{
    LayoutArrangement a;
    const std::function<void(LayoutGroup*, const QString&)> walk = [&](LayoutGroup* g, const QString& parent) {
        LayoutArrangementEntry e;
        e.name = g->objectName();
        e.kind = g->tabbed() ? LayoutArrangementEntry::Kind::TabbedGroup : LayoutArrangementEntry::Kind::Group;
        e.parent = parent;
        e.caption = g->caption();
        e.visible = g->shown();
        e.border = g->border();
        e.horizontal = g->orientation() == Qt::Horizontal;
        e.currentPage = g->currentPage();
        // Each group's entry comes before its children's entries, and each entry names its parent.
        // Both applyArrangement() and the customizer's tree rely on this order.
        a.entries.append(e);
        for (QWidget* child : g->elements()) {
            if (auto* sub = qobject_cast<LayoutGroup*>(child)) {
                walk(sub, g->objectName());
            } else if (auto* i = qobject_cast<LayoutItem*>(child)) {
                LayoutArrangementEntry ie;
                ie.name = i->objectName();
                ie.kind = LayoutArrangementEntry::Kind::Item;
                ie.parent = g->objectName();
                ie.caption = i->caption();
                ie.visible = i->shown();
                ie.size = i->fixedSize();
                a.entries.append(ie);
            }
        }
    };
    walk(m_root, QString());
    return a;
}

void LayoutControl::applyArrangement(const LayoutArrangement& arrangement)
{
    // Where each element was designed, to put back the ones the arrangement does not
    // mention after the mentioned ones have moved.
    struct Designed {
        QPointer<QWidget> element;
        QPointer<LayoutGroup> group;
        int index;
    };
    // The designed positions are recorded before anything moves.
    QList<Designed> unmentioned;
    for (LayoutGroup* g : groups())
        for (int i = 0; i < g->elements().size(); ++i) {
            QWidget* e = g->elements()[i];
            if (!arrangement.find(e->objectName()))
                unmentioned.append({e, g, i});
        }

    // Groups the user added when customizing.
    for (const LayoutArrangementEntry& e : arrangement.entries) {
        // Items, the root (which has an empty parent) and names that already exist are skipped.
        // Entries are in pre-order, so a new group's parent has already been created.
        if (e.kind == LayoutArrangementEntry::Kind::Item || e.parent.isEmpty() || findElement(e.name))
            continue;
        LayoutGroup* parent = findGroup(e.parent);
        if (!parent)
            continue;
        if (e.kind == LayoutArrangementEntry::Kind::TabbedGroup)
            addTabbedGroup(parent, e.name, e.caption);
        else
            addGroup(parent, e.name, e.caption);
    }

    QList<QPair<QPointer<LayoutGroup>, int>> pages;
    for (const LayoutArrangementEntry& e : arrangement.entries) {
        QWidget* element = findElement(e.name);
        if (!element)
            continue;  // an item this window no longer has
        const bool isGroup = qobject_cast<LayoutGroup*>(element) != nullptr;
        // Skips an entry whose kind (item or group) differs from the element that now has that
        // name.
        if ((e.kind == LayoutArrangementEntry::Kind::Item) == isGroup)
            continue;  // the name now belongs to another kind of element
        // moveElement with -1 appends, so the mentioned elements end up in each group in the
        // file's order. The root never moves.
        if (!e.parent.isEmpty() && element != m_root) {
            if (LayoutGroup* parent = findGroup(e.parent))
                moveElement(element, parent, -1);
        }
        if (auto* i = qobject_cast<LayoutItem*>(element)) {
            i->setCaption(e.caption);
            i->setFixedItemSize(e.size);
            i->setShown(e.visible);
        } else if (auto* g = qobject_cast<LayoutGroup*>(element)) {
            g->m_caption = e.caption;
            // The root always stays borderless and shown.
            if (element != m_root) {
                g->m_border = e.border;
                g->m_shown = e.visible;
            }
            g->m_orientation = e.horizontal ? Qt::Horizontal : Qt::Vertical;
            g->rebuild();
            // Pages are selected only at the end. When a tab set's entry is read, its children's
            // entries come later and have not moved in yet, so setCurrentPage would ignore the
            // index as out of range.
            if (g->tabbed())
                pages.append({g, e.currentPage});
        }
    }

    for (const Designed& d : std::as_const(unmentioned))
        if (d.element && d.group && d.group->indexOf(d.element) >= 0)
            d.group->insertElement(d.element, qMin(d.index, int(d.group->elements().size()) - 1));

    // Every group is laid out again after all moves, so each one reflects its final children,
    // captions and page status.
    for (LayoutGroup* g : groups())
        g->rebuild();
    for (const auto& [g, page] : pages)
        if (g)
            g->setCurrentPage(page);
}

Status LayoutControl::restore(const QString& iniPath)
{
    Result<LayoutArrangement> a = readLayoutArrangement(iniPath);
    if (!a)
        return a.error();
    // An empty arrangement leaves the designed layout untouched.
    if (!a->entries.isEmpty())
        applyArrangement(*a);
    return {};
}

Status LayoutControl::store(const QString& iniPath) const
{
    return writeLayoutArrangement(iniPath, arrangement());
}

void LayoutControl::startCustomization()
{
    // Only one dialog exists at a time; a second call brings it to the front.
    if (m_customizer) {
        m_customizer->raise();
        m_customizer->activateWindow();
        return;
    }
    auto* dialog = new LayoutCustomizer(this);
    m_customizer = dialog;
    // finished fires on both accept and reject. Only accept applies the edits, before the signal
    // is emitted.
    connect(dialog, &LayoutCustomizer::finished, this, [this] { finishCustomization(); });
    dialog->show();
}

bool LayoutControl::customizing() const
{
    return m_customizer != nullptr;
}

void LayoutControl::finishCustomization()
{
    if (!m_customizer)
        return;
    QWidget* dialog = m_customizer;
    // The pointer is cleared before the dialog is hidden and deleted, so any later or nested call
    // returns at the check above.
    m_customizer = nullptr;
    dialog->hide();
    dialog->deleteLater();
    if (!m_storeFileName.isEmpty()) {
        // A store failure is reported by a signal, and customizationFinished is still emitted
        // afterwards.
        if (Status s = store(m_storeFileName); !s)
            Q_EMIT storeFailed(s.error());
    }
    Q_EMIT customizationFinished();
}

} // namespace velmora::forms
