#include "tests/app/ui_test_support.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace velmora::test {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "app_ui_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the web engine linked into the program tears down its GL state in
    // Qt's post routines, which must not run from static destructors at exit.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::shared_ptr<QString> answerNextModal(std::function<void(QWidget*)> answer)
{
    auto text = std::make_shared<QString>();
    auto* timer = new QTimer(&app());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            *text = box->text();
            box->accept();
        } else if (answer) {
            answer(modal);
        } else {
            return; // someone else's window: wait for a message box
        }
        timer->deleteLater();
    });
    timer->start();
    return text;
}

ModalDriver::ModalDriver(Handler handler, BoxAnswer boxAnswer)
    : m_handler(handler ? std::move(handler) : Handler([](QWidget* w, int) { closeWindow(w); })),
      m_boxAnswer(std::move(boxAnswer))
{
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer.start(20);
}

void ModalDriver::closeWindow(QWidget* window)
{
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || m_pending.contains(modal))
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes << box->text();
        if (box->icon() == QMessageBox::Critical)
            errors << box->text();
        const QMessageBox::StandardButton wanted = m_boxAnswer ? m_boxAnswer(box->text()) : QMessageBox::Ok;
        QAbstractButton* button = box->button(wanted);
        if (!button)
            button = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
        if (button)
            button->click();
        else
            box->reject();
        return;
    }
    // Handled from the event loop: a handler that opens another modal window must not
    // block this timer, which answers that window too.
    m_pending.insert(modal);
    const int visit = modal->property("modalDriverVisits").toInt();
    modal->setProperty("modalDriverVisits", visit + 1);
    QPointer<QWidget> window(modal);
    QTimer::singleShot(0, this, [this, window, modal, visit] {
        if (window)
            m_handler(window, visit);
        m_pending.remove(modal);
    });
}

} // namespace velmora::test
