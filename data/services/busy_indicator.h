#pragma once
// qShowAnimate: the busy indicator of the main window. Showing is immediate; hiding is
// delayed 1.2 s so that a burst of short operations does not make it flicker. Whoever
// shows it, the indicator hides itself once the program is idle again (its event loop
// is about to wait): the wait cursor ends at once and the picture 1.2 s later. The
// main window listens to the signals and draws the animation and the wait cursor.

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace velmora {

class BusyIndicator : public QObject {
    Q_OBJECT
public:
    static constexpr int kHideDelayMs = 1200;
    explicit BusyIndicator(QObject* parent = nullptr);

    void qShowAnimate(bool show);
    bool isVisible() const { return m_visible; }
    bool isWaiting() const { return m_waiting; }

Q_SIGNALS:
    void visibleChanged(bool visible);
    // The wait cursor: on with every show, off when the program becomes idle.
    void waitingChanged(bool waiting);

private:
    void watchForIdle();
    void becameIdle();

    QTimer m_hideTimer;
    QMetaObject::Connection m_idleWatch;
    bool m_visible = false;
    bool m_waiting = false;
};

} // namespace velmora
