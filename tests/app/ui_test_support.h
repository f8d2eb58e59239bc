#pragma once
// What the window tests of the program share: one QApplication for the executable and
// answering the modal windows a command opens.

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora::test {

QApplication& app();

// Runs the program's event loop for `ms` milliseconds, idle when nothing is to do, as
// the running program is (QTest::qWait only processes events and is never idle).
void runEventLoop(int ms);

// Answers the next modal window (a message box or a dialog) with `answer`, and keeps
// the text of a message box.
std::shared_ptr<QString> answerNextModal(std::function<void(QWidget*)> answer = {});

// Answers every modal window that shows while it lives. A message box is kept with its
// text and answered by `boxAnswer` (OK when not given); any other window goes to
// `handler` with the number of earlier visits to it, called from the event loop so
// that the handler may open further modal windows. The default handler closes it.
class ModalDriver : public QObject {
public:
    using Handler = std::function<void(QWidget* window, int visit)>;
    using BoxAnswer = std::function<QMessageBox::StandardButton(const QString& text)>;
    explicit ModalDriver(Handler handler = {}, BoxAnswer boxAnswer = {});

    static void closeWindow(QWidget* window);

    QStringList boxes;
    // Message boxes shown as errors (critical icon), a subset of `boxes`.
    QStringList errors;

private:
    void poll();

    Handler m_handler;
    BoxAnswer m_boxAnswer;
    QSet<QWidget*> m_pending;
    QTimer m_timer;
};

} // namespace velmora::test
