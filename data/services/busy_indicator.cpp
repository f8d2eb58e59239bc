/*
 * Drives two states of the busy indicator. Visible turns on at once and off only after the
 * single-shot 1200 ms timer runs out. Waiting turns on with every show and off the next time this
 * thread's event loop is about to block. Each show stops any pending hide and hooks aboutToBlock
 * once; becameIdle unhooks it and starts the delayed hide.
 */
#include "data/services/busy_indicator.h"

#include <QAbstractEventDispatcher>
#include <QThread>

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
        if (!m_waiting) {
            m_waiting = true;
            Q_EMIT waitingChanged(true);
        }
        watchForIdle();
    } else if (m_visible && !m_hideTimer.isActive()) {
        m_hideTimer.start();
    }
}

void BusyIndicator::watchForIdle()
{
    if (m_idleWatch)
        return;
    // The loop of this thread announces that it is about to wait for events: nothing
    // is left to do, whichever window or command showed the indicator.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher)
        return;
    m_idleWatch = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &BusyIndicator::becameIdle,
                          Qt::DirectConnection);
}

void BusyIndicator::becameIdle()
{
    disconnect(m_idleWatch);
    m_idleWatch = {};
    if (m_waiting) {
        m_waiting = false;
        Q_EMIT waitingChanged(false);
    }
    qShowAnimate(false);
}

} // namespace velmora
