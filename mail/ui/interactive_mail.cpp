/*
 * Routes the program-wide mail sender through windows. installProgramMailSender registers a
 * callback that calls sendInteractively. That function either hands the message to the desktop
 * mail client, or fills a modal TFormHTMLMain through fillComposeWindow and gives it a sender
 * closure. The closure prepares the composed mail and runs the SMTP exchange on a worker thread
 * through runAside, while the GUI keeps repainting. What sendInteractively returns depends on how
 * the window closed and on lastFailure.
 */
#include "mail/ui/interactive_mail.h"

#include "data/data_module.h"
#include "data/localization/shown_text.h"
#include "data/services/send_email.h"
#include "mail/address_book.h"
#include "mail/compose_rules.h"
#include "mail/mime_message.h"
#include "mail/smtp_session.h"
#include "mail/ui/form_html_main.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QPlainTextEdit>

#include <thread>

namespace velmora::mail::ui {

namespace {

// Runs `work` on a thread of its own while this one keeps the windows painted (a
// server that does not answer takes seconds); returns its result.
Status runAside(std::function<Status()> work)
{
    // Owned jointly by the worker and this function. It starts as success and is overwritten with
    // work's result.
    auto result = std::make_shared<Status>(Status::success());
    QEventLoop loop;
    std::thread worker([&loop, result, work = std::move(work)] {
        *result = work();
        // Queued, so the quit is posted to the loop's thread. If work finishes before exec starts,
        // the posted quit still ends the loop once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // User input is held back while the worker runs, so the windows repaint but take no clicks or
    // keys until the send ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop ends only after work has returned, so join waits just for the thread to exit.
    worker.join();
    return *result;
}

} // namespace

void fillComposeWindow(DataModuleMain& dm, TFormHTMLMain& window, const MailMessage& message)
{
    const Configuration& cfg = dm.QueryConfiguracion();
    window.setWindowTitle(dm.qLocalize(VTEXT("Enviar")));
    window.EditPara->setEditText(message.to);
    window.EditCC->setEditText(message.cc);
    window.EditBCC->setEditText(message.bcc);
    window.EditAsunto->setText(message.subject);
    window.EditAdjunto->setText(message.attachments.join(QLatin1Char(';')));
    // opensAsHtml chooses the editor mode from the body itself. The mode is set before the
    // content, so the text goes to the matching editor.
    if (opensAsHtml(message.body)) {
        window.SetEditorMode(true);
        window.SetHTML(message.body);
    } else {
        window.SetEditorMode(false);
        window.cxMemoHTML->setPlainText(message.body);
    }
    // The address book is loaded only when a connection is open.
    if (dm.connected()) {
        Result<QStringList> book = loadAddressBook(*dm.connection(), dm.sSQLEmail);
        if (book) {
            window.SetEmailsData(*book);
        } else {
            // Without the address book the message can still be written and sent.
            window.failureBanner()->setText(book.error().message([&dm](const QString& s) { return dm.qLocalize(s); }));
            window.failureBanner()->show();
        }
    }
    // Importance and read receipt start from the configuration flags SMTPPrioridadAlta and
    // SMTPConfirmacion.
    window.setImportance(cfg.flag(QStringLiteral("SMTPPrioridadAlta")), false);
    window.setReadReceipt(cfg.flag(QStringLiteral("SMTPConfirmacion")));
}

Status sendInteractively(DataModuleMain& dm, QWidget* parent, const MailMessage& message)
{
    const Configuration& cfg = dm.QueryConfiguracion();
    // The desktop client path returns before any window is built.
    if (usesNativeMailClient(cfg))
        return openInDesktopMailClient(message);
    Result<SmtpSettings> settings = smtpSettings(cfg);
    // Invalid SMTP settings are returned before the window is created, so no compose window is
    // shown for them.
    if (!settings)
        return settings.error();

    TFormHTMLMain window(dm, parent);
    fillComposeWindow(dm, window, message);
    const SmtpSettings smtp = *settings;
    // smtp is copied into the closure, so the closure holds its own settings for as long as the
    // window keeps it.
    window.setSender([smtp](const OutgoingMail& composed) -> Status {
        // The sender, copies and flags as the window holds them; the address and name
        // of the sender from the settings.
        OutgoingMail mail = composed;
        mail.fromAddress = smtp.fromAddress;
        mail.fromName = smtp.fromName;
        // prepareMail runs on the GUI thread and only the network exchange goes to runAside. A
        // preparation error returns without contacting the server.
        Result<PreparedMail> prepared = prepareMail(mail);
        if (!prepared)
            return prepared.error();
        return runAside([smtp, data = *prepared] {
            // One session per send, closed after the send whatever its outcome.
            SmtpSession session(smtp);
            const Status sent = session.send(data);
            session.close();
            return sent;
        });
    });
    // An accepted dialog counts as success.
    if (window.exec() == QDialog::Accepted)
        return Status::success();
    // Closed after "Enviar" failed: the caller reports why nothing went.
    if (const std::optional<Error>& failure = window.lastFailure())
        return *failure;
    return Status::success();
}

void installProgramMailSender(DataModuleMain& dm)
{
    // dm is captured by reference, so it must outlive the installed sender.
    setMailSender([&dm](const MailMessage& message) {
        // The parent is chosen when each message is sent, a modal dialog first and then the active
        // window. It is null when neither exists.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        return sendInteractively(dm, parent, message);
    });
}

} // namespace velmora::mail::ui
