#pragma once
// The pop-up notice: a small window at the bottom-right of the screen with a caption,
// a text, a pin and a close button; it leaves by itself after 10 s unless pinned.

#include <QFrame>
#include <QTimer>

#include <functional>

namespace velmora {

class AlertWindow : public QFrame {
    Q_OBJECT
public:
    static constexpr int kShownMs = 10000;
    // A button under the text; pressing it runs `run` and closes the notice.
    struct Button {
        QString caption;
        std::function<void()> run;
    };
    static void showAlert(const QString& caption, const QString& text, QWidget* parent = nullptr,
                          const QList<Button>& buttons = {});

private:
    AlertWindow(const QString& caption, const QString& text, QWidget* parent, const QList<Button>& buttons);
    QTimer m_timer;
};

} // namespace velmora
