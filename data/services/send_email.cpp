/*
 * Fills one mail message from the caller's fields and the settings' SMTPEmailCC and SMTPEmailBCC,
 * then passes it to the sender kept in a function-local static.
 */
#include "data/services/send_email.h"

#include "data/services/configuration.h"

namespace velmora {

namespace {

MailSender& sender()
{
    static MailSender s;
    return s;
}

} // namespace

void setMailSender(MailSender s) { sender() = std::move(s); }

Status SendEmail(const Configuration& settings, const QString& to, const QString& subject, const QString& body,
                 const QStringList& attachments)
{
    MailMessage message;
    message.to = to;
    message.cc = settings.text(QStringLiteral("SMTPEmailCC"));
    message.bcc = settings.text(QStringLiteral("SMTPEmailBCC"));
    message.subject = subject;
    message.body = body;
    message.attachments = attachments;
    // An empty std::function tests false, so until setMailSender installs one, the desktop client
    // gets the message.
    if (sender())
        return sender()(message);
    return openInDesktopMailClient(message);
}

} // namespace velmora
