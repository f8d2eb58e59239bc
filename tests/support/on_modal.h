#pragma once
// Widget tests: a modal window runs its own event loop, so the test acts on it from a
// timer. onModal(act) hands `act` the next modal window of kind T as soon as it is up
// and active; enterClosed() presses Enter where the focus is and reports whether that closed the
// window (closing it otherwise, so that a failing check cannot leave the test waiting).

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QTest>
#include <QTimer>

#include <functional>

namespace velmora::test {

template <class T>
void onModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, waited = 0]() mutable {
        // Up and active, as the user sees it: keys go to it from then on. A platform
        // without a window manager may never activate it by itself.
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!modal)
            return;
        if (!modal->isActiveWindow()) {
            if (++waited % 25 == 0)
                modal->activateWindow();
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(modal);
    });
    timer->start();
}

inline bool enterClosed(QDialog* modal)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus && modal->isAncestorOf(focus) ? focus : modal, Qt::Key_Return);
    const bool closed = !modal->isVisible();
    if (!closed)
        modal->reject();
    return closed;
}

} // namespace velmora::test
