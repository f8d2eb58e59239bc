/*
 * Fills an OutgoingMail from the SMTP settings and decides whether a body goes out as HTML.
 */
#include "mail/outgoing_mail.h"

#include "mail/smtp_settings.h"

namespace velmora::mail {

OutgoingMail OutgoingMail::fromSettings(const SmtpSettings& settings)
{
    OutgoingMail m;
    m.fromAddress = settings.fromAddress;
    m.fromName = settings.fromName;
    m.cc = settings.cc;
    m.bcc = settings.bcc;
    m.priority = settings.highPriority ? MailPriority::High : MailPriority::Normal;
    m.readReceipt = settings.readReceipt;
    return m;
}

bool sendsAsHtml(const QString& body)
{
    // "</" has no letters, so case never matters here.
    return body.contains(QLatin1String("</"));
}

} // namespace velmora::mail
