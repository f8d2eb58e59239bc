#pragma once
// The pop-up notice: a small window at the bottom-right of the screen with a caption,
// a text, a pin and a close button; it leaves by itself after 10 s unless pinned.

#include <QFrame>
#include <QTimer>

namespace velmora {

class AlertWindow : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShownMs = 10000;
    static void showAlert(const QString& caption, const QString& text, QWidget* parent = nullptr);

private:
    AlertWindow(const QString& caption, const QString& text, QWidget* parent);
    QTimer m_timer;
};

} // namespace velmora
