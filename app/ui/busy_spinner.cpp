/*
 * Draws a faint full ring with a 100° highlighted arc over it. The arc moves on 30° every 60 ms,
 * which makes a full turn in 12 ticks (720 ms), and the timer runs only while the widget is shown.
 */
#include "app/ui/busy_spinner.h"

#include <QPainter>

namespace velmora {

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(18, 18);
    m_timer.setInterval(60);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusySpinner::showEvent(QShowEvent*) { m_timer.start(); }
void BusySpinner::hideEvent(QHideEvent*) { m_timer.stop(); }

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    QColor track = palette().color(QPalette::Mid);
    track.setAlpha(90);
    p.setPen(QPen(track, 2.5));
    p.drawEllipse(r);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise, so the negated angle makes
    // the arc turn clockwise.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

} // namespace velmora
