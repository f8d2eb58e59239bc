#pragma once
// qShowAnimate: the busy indicator of the main window. Showing is immediate; hiding is
// delayed 1.2 s so that a burst of short operations does not make it flicker. The main
// window listens to visibleChanged and draws the animation and the wait cursor.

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

Q_SIGNALS:
    void visibleChanged(bool visible);

private:
    QTimer m_hideTimer;
    bool m_visible = false;
};

} // namespace velmora
