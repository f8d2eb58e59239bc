/*
 * Builds the main window's ribbon widget from a RibbonLayout. rebuild recreates the tabs, one page
 * per visible tab, and the quick-access buttons. Each button is bound by command name to an action
 * from the lookup function and captioned through the translate function. Each tab change refreshes
 * m_buttons and m_pageButtons, which buttonFor and the key tips use. An application-wide event
 * filter turns a lone Alt press and release into key tips: first on the tabs, the application
 * button and the quick-access buttons, then, after a tab's tip is typed, on that page's buttons.
 */
#include "app/ui/ribbon/ribbon_bar.h"

#include "app/ui/command_icons.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A large button's caption on two lines, broken at the space nearest the middle, so
// long captions ("Actualizar precios de productos") keep the buttons narrow.
QString twoLines(const QString& caption)
{
    const QString text = caption.trimmed();
    // A short or one-word caption gets an empty second line, so every large button reserves two
    // caption lines.
    if (text.size() < 12 || !text.contains(QLatin1Char(' ')))
        return text + QStringLiteral("\n");
    // Picks the space nearest the middle, the first one on a tie. For example, "Actualizar precios
    // de productos" has 31 characters and its middle is at 15. Its spaces are at 10, 18 and 21, so
    // the one at 18 wins (3 away), giving "Actualizar precios" over "de productos".
    int best = -1;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == u' ' && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
            best = i;
    return text.left(best) + QLatin1Char('\n') + text.mid(best + 1);
}

// HexArgb keeps the colour's alpha channel in the style sheet.
QString css(const QColor& c) { return c.name(QColor::HexArgb); }

} // namespace

RibbonBar::RibbonBar(const CommandTable& commands, ActionLookup actions, Translate translate, QWidget* parent)
    : QWidget(parent), m_commands(commands), m_actions(std::move(actions)), m_tr(std::move(translate))
{
    setObjectName(QStringLiteral("Ribbon"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("RibbonHeader"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    auto* top = new QHBoxLayout(header);
    top->setContentsMargins(0, 0, 6, 0);
    top->setSpacing(2);

    m_appButton = new QToolButton(header);
    m_appButton->setObjectName(QStringLiteral("RibbonApplicationButton"));
    m_appButton->setText(QStringLiteral("..."));
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_appButton->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_appButton);

    m_quickBar = new QWidget(header);
    m_quickBar->setObjectName(QStringLiteral("RibbonQuickAccess"));
    m_quickLayout = new QHBoxLayout(m_quickBar);
    m_quickLayout->setContentsMargins(4, 0, 8, 0);
    m_quickLayout->setSpacing(1);
    top->addWidget(m_quickBar);

    m_tabs = new QTabBar(header);
    m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    top->addWidget(m_tabs);
    top->addStretch(1);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("RibbonTitle"));
    top->addWidget(m_title);
    outer->addWidget(header);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("RibbonPages"));
    outer->addWidget(m_pages);
    // On each tab change, the button index is rebuilt from the new page. Quick-access buttons are
    // added only for commands the page lacks, so a page button wins for buttonFor.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, [this](int i) {
        if (i >= 0 && i < m_pages->count())
            m_pages->setCurrentIndex(i);
        m_buttons.clear();
        m_pageButtons.clear();
        if (QWidget* page = m_pages->currentWidget())
            for (QToolButton* b : page->findChildren<QToolButton*>()) {
                m_buttons.insert(b->property("command").toString(), b);
                m_pageButtons << b;
            }
        for (QToolButton* b : m_quickBar->findChildren<QToolButton*>())
            if (!m_buttons.contains(b->property("command").toString()))
                m_buttons.insert(b->property("command").toString(), b);
    });

    // Filters the events of the whole application, so Alt and tip keys are seen whatever widget
    // has focus; eventFilter checks that the ribbon's window is the active one.
    qApp->installEventFilter(this);
    applyStyle();
}

void RibbonBar::setApplicationMenu(QMenu* menu) { m_appButton->setMenu(menu); }

void RibbonBar::setTitle(const QString& title) { m_title->setText(title); }

void RibbonBar::setColors(const RibbonColors& colors)
{
    m_colors = colors;
    applyStyle();
}

void RibbonBar::setTouchMode(bool touch)
{
    // Button and page sizes are read from m_touch while building, so a change recreates every
    // widget; setting the same value does nothing.
    if (m_touch == touch)
        return;
    m_touch = touch;
    rebuild();
}

void RibbonBar::applyStyle()
{
    const RibbonColors& c = m_colors;
    const int pad = m_touch ? 6 : 3;
    // %1 to %11 are the colours and %12 is the button padding (6 px in touch mode, 3 otherwise).
    // The caption, separator and key-tip rules match the dynamic properties that buildPage and
    // addTip set.
    setStyleSheet(QStringLiteral(
        "#Ribbon { background: %1; border-bottom: 1px solid %11; }"
        "#RibbonHeader { background: %2; }"
        "#RibbonApplicationButton { background: %5; color: %6; border: none; padding: 5px 16px; font-weight: bold; }"
        "#RibbonApplicationButton:hover { background: %5; color: %6; }"
        "#RibbonApplicationButton::menu-indicator { image: none; width: 0; }"
        "#RibbonTitle { color: %3; padding-right: 6px; }"
        "#RibbonQuickAccess QToolButton { border: none; padding: 3px; border-radius: 2px; }"
        "#RibbonQuickAccess QToolButton:hover { background: rgba(255,255,255,60); }"
        "QTabBar#RibbonTabs::tab { color: %3; background: transparent; padding: 6px 14px 5px 14px; border: none; margin-top: 2px; }"
        "QTabBar#RibbonTabs::tab:hover { background: rgba(255,255,255,40); }"
        "QTabBar#RibbonTabs::tab:selected { color: %5; background: %4; }"
        "#RibbonPages { background: %1; }"
        "#RibbonPages QToolButton { color: %7; border: 1px solid transparent; border-radius: 2px; padding: %12px; }"
        "#RibbonPages QToolButton:hover { background: %8; border-color: %8; }"
        "#RibbonPages QToolButton:pressed { background: %9; border-color: %9; }"
        "#RibbonPages QToolButton:disabled { color: %10; }"
        "QLabel[ribbonCaption=\"true\"] { color: %10; padding-bottom: 2px; }"
        "QFrame[ribbonSeparator=\"true\"] { color: %11; }"
        "QLabel[keyTip=\"true\"] { background: #fffbe6; color: #202020; border: 1px solid #8a8a8a; border-radius: 2px;"
        " padding: 0px 3px; font-size: 8pt; font-weight: bold; }")
                      .arg(css(c.background), css(c.tabBar), css(c.tabText), css(c.tabSelected), css(c.accent),
                           css(c.accentText), css(c.buttonText), css(c.buttonHover), css(c.buttonPressed))
                      .arg(css(c.groupCaption), css(c.separator), QString::number(pad)));
}

QToolButton* RibbonBar::makeButton(const QString& command, bool large, QWidget* parent)
{
    // A command unknown to the table, or one without an action, gets no button. Callers skip the
    // null result, so such layout entries are just not shown.
    const CommandDef* def = m_commands.find(command);
    QAction* action = m_actions ? m_actions(command) : nullptr;
    if (!def || !action)
        return nullptr;
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("Button") + command);
    b->setProperty("command", command);
    b->setDefaultAction(action);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    const QString caption = m_tr ? m_tr(def->caption) : def->caption;
    QString tip = caption.trimmed();
    // The shortcut is added in native form unless the caption already holds a parenthesis.
    if (!def->shortcut.isEmpty() && !tip.contains(QLatin1Char('(')))
        tip += QStringLiteral(" (%1)").arg(QKeySequence(def->shortcut).toString(QKeySequence::NativeText));
    b->setToolTip(tip);
    if (large) {
        const int icon = m_touch ? 40 : 32;
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(icon, icon));
        b->setText(twoLines(caption));
        b->setMinimumWidth(m_touch ? 64 : 54);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        const int icon = m_touch ? 20 : 16;
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIconSize(QSize(icon, icon));
        b->setText(caption.trimmed());
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The action's own text is the one-line caption; the button keeps its layout text.
    connect(action, &QAction::changed, b, [b, large, caption] {
        b->setText(large ? twoLines(caption) : caption.trimmed());
    });
    return b;
}

QWidget* RibbonBar::buildPage(const RibbonTab& tab)
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("RibbonPage") + tab.name);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(4, 3, 4, 0);
    row->setSpacing(2);
    // Fixed content height: 72 px, or 92 px in touch mode; rebuild adds the caption line and 8 px
    // for the page height.
    const int contentHeight = m_touch ? 92 : 72;
    for (const RibbonGroup& g : tab.groups) {
        // An empty group gets neither a box nor a separator.
        if (g.items.isEmpty())
            continue;
        auto* box = new QWidget(page);
        box->setObjectName(g.name);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(2, 0, 2, 0);
        v->setSpacing(0);
        auto* content = new QWidget(box);
        content->setFixedHeight(contentHeight);
        auto* h = new QHBoxLayout(content);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        QVBoxLayout* column = nullptr;
        int inColumn = 0;
        // A large button stands alone in the row and ends the current column, while small buttons
        // stack up to three per column. For example, small, small, large, small, small, small,
        // small gives a column of 2, the large button, a column of 3 and a column of 1.
        for (const RibbonItem& item : g.items) {
            if (item.large) {
                column = nullptr;
                if (QToolButton* b = makeButton(item.command, true, content))
                    h->addWidget(b);
                continue;
            }
            if (!column || inColumn == 3) {
                column = new QVBoxLayout;
                column->setSpacing(1);
                column->setContentsMargins(0, 0, 0, 0);
                h->addLayout(column);
                inColumn = 0;
            }
            if (QToolButton* b = makeButton(item.command, false, content)) {
                column->addWidget(b, 0, Qt::AlignLeft);
                ++inColumn;
            }
        }
        // Small buttons start at the top of their column.
        for (int i = 0; i < h->count(); ++i)
            if (auto* col = qobject_cast<QVBoxLayout*>(h->itemAt(i)->layout()))
                col->addStretch(1);
        v->addWidget(content);
        auto* caption = new QLabel(m_tr ? m_tr(g.caption) : g.caption, box);
        caption->setProperty("ribbonCaption", true);
        caption->setAlignment(Qt::AlignCenter);
        v->addWidget(caption);
        row->addWidget(box);
        // A separator follows every group, the last one included.
        auto* sep = new QFrame(page);
        sep->setFrameShape(QFrame::VLine);
        sep->setProperty("ribbonSeparator", true);
        row->addWidget(sep);
    }
    row->addStretch(1);
    return page;
}

void RibbonBar::rebuild()
{
    // The tips point at widgets that are about to be deleted, so they go first.
    hideKeyTips();
    // The current tab is remembered by name, because tab indexes shift when tabs are hidden or
    // reordered.
    const QString current = currentTabName();
    // Blocked so that removing and adding tabs does not run the currentChanged handler on
    // half-built pages; a single emit at the end refreshes everything.
    QSignalBlocker block(m_tabs);
    while (m_tabs->count())
        m_tabs->removeTab(0);
    while (m_pages->count()) {
        QWidget* w = m_pages->widget(0);
        m_pages->removeWidget(w);
        delete w;
    }
    m_tabIndexes.clear();
    // A hidden tab gets no page, and m_tabIndexes maps each shown tab back to its layout index.
    for (int i = 0; i < m_layout.tabs.size(); ++i) {
        const RibbonTab& tab = m_layout.tabs[i];
        if (!tab.visible)
            continue;
        m_tabs->addTab(m_tr ? m_tr(tab.caption) : tab.caption);
        m_pages->addWidget(buildPage(tab));
        m_tabIndexes << i;
    }
    // Quick-access bar.
    for (QToolButton* b : m_quickBar->findChildren<QToolButton*>())
        delete b;
    for (const QString& command : m_layout.quickAccess)
        if (QToolButton* b = makeButton(command, false, m_quickBar)) {
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
            m_quickLayout->addWidget(b);
        }
    m_quickBar->setVisible(!m_layout.quickAccess.isEmpty());
    // For example, outside touch mode with a 16 px font height: 72 + 16 + 8 = 96 px.
    m_pages->setFixedHeight((m_touch ? 92 : 72) + fontMetrics().height() + 8);
    // When the remembered tab is gone, this falls back to the first shown tab.
    int index = 0;
    for (int i = 0; i < m_tabIndexes.size(); ++i)
        if (m_layout.tabs[m_tabIndexes[i]].name == current)
            index = i;
    m_tabs->setCurrentIndex(index);
    block.unblock();
    Q_EMIT m_tabs->currentChanged(index); // refresh the page and the button index
}

void RibbonBar::setRibbonLayout(const RibbonLayout& layout)
{
    m_layout = layout;
    rebuild();
}

int RibbonBar::currentTab() const { return m_tabs->currentIndex(); }

QString RibbonBar::currentTabName() const
{
    const int i = m_tabs->currentIndex();
    // Out of range (no tabs, or -1) gives an empty name.
    return i >= 0 && i < m_tabIndexes.size() ? m_layout.tabs[m_tabIndexes[i]].name : QString();
}

void RibbonBar::setCurrentTab(const QString& name)
{
    // An unknown name leaves the current tab unchanged; a match goes through currentChanged like a
    // click.
    for (int i = 0; i < m_tabIndexes.size(); ++i)
        if (m_layout.tabs[m_tabIndexes[i]].name == name)
            m_tabs->setCurrentIndex(i);
}

QToolButton* RibbonBar::buttonFor(const QString& command) const { return m_buttons.value(command); }

QStringList RibbonBar::visibleTabNames() const
{
    QStringList names;
    for (int i : m_tabIndexes)
        names << m_layout.tabs[i].name;
    return names;
}

// ---- key tips -------------------------------------------------------------

QLabel* RibbonBar::addTip(QWidget* target, const QString& text, bool below)
{
    // A tip is a child of the ribbon, placed in its coordinates and clamped inside it. It ignores
    // the mouse, so clicks still reach the buttons beneath.
    auto* tip = new QLabel(text, this);
    tip->setProperty("keyTip", true);
    tip->setAttribute(Qt::WA_TransparentForMouseEvents);
    tip->adjustSize();
    const QRect r(target->mapTo(this, QPoint(0, 0)), target->size());
    // Large buttons: under the caption's centre; small ones: over their icon, so the
    // tip never hides the caption; tabs and quick-access buttons: on their lower edge.
    const auto* button = qobject_cast<QToolButton*>(target);
    const bool small = button && button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
    QPoint at = small   ? QPoint(r.left() + 2, r.bottom() - tip->height() + 5)
                : below ? QPoint(r.center().x() - tip->width() / 2, r.bottom() - tip->height() + 4)
                        : QPoint(r.center().x() - tip->width() / 2, r.bottom() - tip->height() / 2);
    // Keeps the tip inside the ribbon; std::max guards against a tip wider or taller than the
    // ribbon.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - tip->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - tip->height())));
    tip->move(at);
    tip->show();
    tip->raise();
    m_tips << tip;
    return tip;
}

void RibbonBar::showKeyTips()
{
    hideKeyTips();
    m_tipLevel = TipLevel::Tabs;
    QStringList captions;
    for (int i = 0; i < m_tabs->count(); ++i)
        captions << m_tabs->tabText(i);
    const QStringList tips = assignKeyTips(captions, {QStringLiteral("F")});
    // The application button gets tip F only when it has a menu; F is also passed to assignKeyTips
    // with the tab captions.
    if (m_appButton->menu()) {
        addTip(m_appButton, QStringLiteral("F"), false);
        m_tipActions.insert(QStringLiteral("F"), [this] { hideKeyTips(); m_appButton->showMenu(); });
    }
    // Quick-access buttons are numbered from 1 in child order.
    int n = 1;
    for (QToolButton* b : m_quickBar->findChildren<QToolButton*>()) {
        const QString key = QString::number(n++);
        addTip(b, key, false);
        m_tipActions.insert(key, [this, b] { hideKeyTips(); b->click(); });
    }
    for (int i = 0; i < m_tabs->count(); ++i) {
        // A temporary widget covering the tab lets addTip place the tip as for any widget; it is
        // deleted once the tip is placed.
        auto* anchor = new QWidget(this); // the tab's rectangle, for placing its tip
        anchor->setGeometry(QRect(m_tabs->mapTo(this, m_tabs->tabRect(i).topLeft()), m_tabs->tabRect(i).size()));
        addTip(anchor, tips[i], false);
        delete anchor;
        // A tab's tip selects that tab and moves on to its button tips.
        m_tipActions.insert(tips[i], [this, i] {
            m_tabs->setCurrentIndex(i);
            showButtonTips();
        });
    }
}

void RibbonBar::showButtonTips()
{
    hideKeyTips();
    m_tipLevel = TipLevel::Buttons;
    QStringList captions;
    QList<QToolButton*> buttons;
    // Only visible buttons of the current page get tips; simplified() joins a two-line caption
    // into one line.
    for (QToolButton* b : m_pageButtons)
        if (b->isVisible()) {
            buttons << b;
            captions << b->text().simplified();
        }
    const QStringList tips = assignKeyTips(captions);
    for (int i = 0; i < buttons.size(); ++i) {
        QToolButton* b = buttons[i];
        // Large buttons take their tip below the caption, small ones over the icon.
        addTip(b, tips[i], b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon);
        m_tipActions.insert(tips[i], [this, b] {
            hideKeyTips();
            // A disabled button's tip only closes the tips.
            if (b->isEnabled())
                b->click();
        });
    }
}

void RibbonBar::hideKeyTips()
{
    // The tip labels are owned by the ribbon and deleted here; the typed prefix and the actions go
    // with them.
    qDeleteAll(m_tips);
    m_tips.clear();
    m_tipActions.clear();
    m_typed.clear();
    m_tipLevel = TipLevel::None;
}

bool RibbonBar::handleTipKey(const QString& key)
{
    // Keys build up in upper case until they match a tip.
    m_typed += key.toUpper();
    if (auto it = m_tipActions.find(m_typed); it != m_tipActions.end()) {
        const auto run = it.value();
        m_typed.clear();
        run();
        return true;
    }
    // A prefix of a longer tip ("P1") waits for its next key; anything else is ignored.
    for (auto it = m_tipActions.begin(); it != m_tipActions.end(); ++it)
        if (it.key().startsWith(m_typed))
            return true;
    // Input that matches no tip resets the prefix but is still consumed, so it does not reach the
    // focused widget.
    m_typed.clear();
    return true;
}

bool RibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    // Keys count only while the ribbon's window is active and no modal dialog or popup is open;
    // otherwise they go on untouched.
    const bool ours = window() && window()->isActiveWindow() && QApplication::activeModalWidget() == nullptr
                      && QApplication::activePopupWidget() == nullptr;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!ours)
            break;
        if (keyTipsShown()) {
            // Escape steps back one level, from button tips to tab tips, and from tab tips to
            // none.
            if (key->key() == Qt::Key_Escape) {
                if (m_tipLevel == TipLevel::Buttons)
                    showKeyTips();
                else
                    hideKeyTips();
                return true;
            }
            if (key->key() == Qt::Key_Alt) {
                hideKeyTips();
                return true;
            }
            const QString text = key->text();
            if (!text.isEmpty() && text[0].isLetterOrNumber())
                return handleTipKey(text);
            // Any other key closes the tips and goes on to its target.
            hideKeyTips();
            return false;
        }
        // Records whether this press is Alt on its own. Any later key press clears it, so Alt
        // combinations never show tips.
        m_altAlone = key->key() == Qt::Key_Alt && key->modifiers() == Qt::AltModifier && !key->isAutoRepeat();
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tips appear on the release of a lone Alt; the release is consumed.
        if (ours && key->key() == Qt::Key_Alt && m_altAlone && !keyTipsShown()) {
            m_altAlone = false;
            showKeyTips();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::WindowDeactivate:
    case QEvent::Resize:
        m_altAlone = false;
        // A click or a deactivation closes the tips; a resize does so only when it is the ribbon's
        // window that resized.
        if (keyTipsShown() && (event->type() != QEvent::Resize || watched == window()))
            hideKeyTips();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
