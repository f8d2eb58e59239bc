#pragma once
// One message as the SMTP path sends it: sender, the three address lists as callers
// hold them (entries separated by ";"), subject, body, attached files and the two
// flags. A body is sent as HTML (with a plain-text alternative) when its upper-cased
// text contains "</", otherwise as plain text.

#include <QString>
#include <QStringList>

namespace velmora::mail {

struct SmtpSettings;

enum class MailPriority { Normal, High, Low };

struct OutgoingMail {
    QString fromAddress;
    QString fromName;
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;
    QStringList attachments; // file paths
    MailPriority priority = MailPriority::Normal;
    bool readReceipt = false;

    // A message from the settings' sender with their priority and read-receipt flags
    // and their copy lists (SMTPEmailCC, SMTPEmailBCC); the caller adds the rest.
    static OutgoingMail fromSettings(const SmtpSettings& settings);
};

// True when `body` goes out as HTML.
bool sendsAsHtml(const QString& body);

} // namespace velmora::mail
