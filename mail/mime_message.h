#pragma once
// An OutgoingMail as the bytes an SMTP server receives (RFC 5322 with MIME, CRLF line
// ends, 7-bit clean), and its envelope. Subject and names are encoded per RFC 2047,
// attachment names per RFC 2231; bodies are quoted-printable UTF-8 where needed and
// attachments base64. BCC recipients are in the envelope only, never in a header.

#include "data/result.h"
#include "mail/address_list.h"
#include "mail/outgoing_mail.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

namespace velmora::mail {

struct PreparedMail {
    QByteArray data;        // the message, ready for DATA
    QString sender;         // MAIL FROM
    QStringList recipients; // RCPT TO: To, CC and BCC, each address once
};

// Fails before anything is sent when an address is not valid, there is no recipient,
// or an attachment cannot be read: a message never leaves without a file it names.
Result<PreparedMail> prepareMail(const OutgoingMail& mail, const QDateTime& date = QDateTime::currentDateTime());

// The plain-text alternative of an HTML body: its text with paragraphs and line
// breaks, without markup, scripts or styles, entities decoded.
QString plainTextOfHtml(const QString& html);

} // namespace velmora::mail
