/*
 * Builds the pop-up notice and places it on screen. showAlert creates a frameless, stay-on-top
 * tool window that deletes itself on close and appears without taking the focus. It sizes the
 * window to its contents, puts it 16 pixels inside the bottom-right corner of the primary screen's
 * free area and starts the single-shot timer that closes it. The pin stops or restarts that timer,
 * and each extra button closes the notice before running its own callback.
 */
#include "app/ui/alert_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

AlertWindow::AlertWindow(const QString& caption, const QString& text, QWidget* parent, const QList<Button>& buttons)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Every way of closing (the timer, ✕, an extra button) also frees the window, so showAlert
    // keeps no pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("<b>%1</b>").arg(caption.toHtmlEscaped()), this);
    auto* pin = new QToolButton(this);
    pin->setText(QStringLiteral("📌"));
    pin->setCheckable(true);
    pin->setAutoRaise(true);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    top->addWidget(title, 1);
    top->addWidget(pin);
    top->addWidget(close);
    layout->addLayout(top);
    auto* body = new QLabel(text, this);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(body);
    if (!buttons.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        for (const Button& b : buttons) {
            auto* push = new QPushButton(b.caption, this);
            const auto run = b.run;
            // The function is copied out of `b` into the lambda, since `b` only lives for this
            // loop. The notice closes before the callback runs.
            connect(push, &QPushButton::clicked, this, [this, run] {
                this->close();
                if (run)
                    run();
            });
            row->addWidget(push);
        }
        layout->addLayout(row);
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    // Unpinning restarts the full 10 s, not what was left of it.
    connect(pin, &QToolButton::toggled, this, [this](bool pinned) { pinned ? m_timer.stop() : m_timer.start(kShownMs); });
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    setMinimumWidth(320);
}

void AlertWindow::showAlert(const QString& caption, const QString& text, QWidget* parent, const QList<Button>& buttons)
{
    auto* w = new AlertWindow(caption, text, parent, buttons);
    w->adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For example, a 1920×1040 free area (right 1919, bottom 1039) and a 320×120 notice give
        // (1919−320−16, 1039−120−16) = (1583, 903).
        w->move(area.right() - w->width() - 16, area.bottom() - w->height() - 16);
    }
    w->show();
    // The count starts only after show(), so the 10 s run from the moment the notice appears.
    w->m_timer.start(kShownMs);
}

} // namespace velmora
