/*
 * Tabbed MDI client that keeps a close button only on the current tab and paints its own
 * background. Tab changes and moves call updateCloseButtons directly, while child additions,
 * removals and activations defer it to the next event-loop pass. paintEvent draws a vertical
 * gradient from m_color. Over it goes the picture set by setBackgroundPicture or, when there is
 * none, the faint logo mark prepared in the constructor.
 */
#include "app/ui/mdi_area.h"

#include <QChildEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QSvgRenderer>
#include <QTabBar>
#include <QTimer>

namespace velmora {

MdiArea::MdiArea(QWidget* parent) : QMdiArea(parent), m_color(0xe9, 0xec, 0xf0)
{
    setObjectName(QStringLiteral("MDIClient"));
    setViewMode(QMdiArea::TabbedView);
    setTabsMovable(true);
    setTabsClosable(true);
    setDocumentMode(true);
    setTabShape(QTabWidget::Rounded);
    // The logo is rendered once into a 180x180 transparent pixmap; an invalid resource leaves
    // m_mark null, so paintEvent then shows only the gradient.
    QSvgRenderer logo(QStringLiteral(":/velmora/icons/velmora.svg"));
    if (logo.isValid()) {
        m_mark = QPixmap(QSize(180, 180));
        m_mark.fill(Qt::transparent);
        QPainter p(&m_mark);
        logo.render(&p);
    }
    if (QTabBar* tabs = tabBar()) {
        tabs->setObjectName(QStringLiteral("MDITabs"));
        tabs->setElideMode(Qt::ElideRight);
        tabs->setExpanding(false);
        tabs->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; min-width: 90px; padding: 0 6px; }")
                                .arg(kTabHeight));
        connect(tabs, &QTabBar::currentChanged, this, &MdiArea::updateCloseButtons);
        connect(tabs, &QTabBar::tabMoved, this, &MdiArea::updateCloseButtons);
    }
    connect(this, &QMdiArea::subWindowActivated, this, [this] {
        // The tab of a new child gets its close button after this signal.
        QTimer::singleShot(0, this, &MdiArea::updateCloseButtons);
    });
}

// QMdiArea keeps its tab bar as a direct child; this returns null when none is found, and both
// callers here check for that.
QTabBar* MdiArea::tabBar() const { return findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly); }

void MdiArea::updateCloseButtons()
{
    QTabBar* tabs = tabBar();
    if (!tabs)
        return;
    // Both sides are checked because the style decides where the close button sits; buttons are
    // hidden rather than removed, so they reappear once their tab becomes current.
    for (int i = 0; i < tabs->count(); ++i)
        for (auto side : {QTabBar::RightSide, QTabBar::LeftSide})
            if (QWidget* b = tabs->tabButton(i, side))
                b->setVisible(i == tabs->currentIndex());
}

void MdiArea::childEvent(QChildEvent* event)
{
    QMdiArea::childEvent(event);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
        QTimer::singleShot(0, this, &MdiArea::updateCloseButtons);
}

void MdiArea::setBackgroundPicture(const QPixmap& picture)
{
    m_picture = picture;
    viewport()->update();
}

void MdiArea::setBackgroundColor(const QColor& color)
{
    m_color = color;
    viewport()->update();
}

void MdiArea::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, m_color.lighter(104));
    fill.setColorAt(1, m_color.darker(104));
    p.fillRect(area, fill);
    if (!m_picture.isNull()) {
        // Centred; a picture larger than the area is scaled down to fit, never up.
        QPixmap shown = m_picture;
        // An 800x600 picture in a 400x400 area becomes 400x300 and is drawn at the centre minus
        // (200,150).
        if (shown.width() > area.width() || shown.height() > area.height())
            shown = shown.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(area.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
    } else if (!m_mark.isNull()) {
        p.setOpacity(0.10);
        p.drawPixmap(area.center() - QPoint(m_mark.width() / 2, m_mark.height() / 2), m_mark);
    }
}

} // namespace velmora
