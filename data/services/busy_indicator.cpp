#include "data/services/busy_indicator.h"

namespace velmora {

BusyIndicator::BusyIndicator(QObject* parent) : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (m_visible) {
            m_visible = false;
            Q_EMIT visibleChanged(false);
        }
    });
}

void BusyIndicator::qShowAnimate(bool show)
{
    if (show) {
        m_hideTimer.stop();
        if (!m_visible) {
            m_visible = true;
            Q_EMIT visibleChanged(true);
        }
    } else if (m_visible && !m_hideTimer.isActive()) {
        m_hideTimer.start();
    }
}

} // namespace velmora
