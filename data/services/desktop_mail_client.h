#pragma once
// The user's own mail client through xdg-email: its compose window opens with the
// recipients, subject, body and attachments filled in. The arguments go to the
// program as a list, never through a shell, so no text of a message can become part
// of a command.

#include "data/result.h"

#include <QString>
#include <QStringList>

namespace velmora {

struct MailMessage {
    // Address lists as callers hold them: entries separated by ";".
    QString to;
    QString cc;
    QString bcc;
    QString subject;
    QString body;
    QStringList attachments;
};

// The recipient the commands give when they know no address, for the user to write
// over in the program's mail window. The desktop mail client gets no recipient instead.
inline const QString kRecipientPlaceholder = QStringLiteral("Email");

// The entries of a ";"-separated list, trimmed, empty ones left out.
QStringList splitMailList(const QString& list);

// xdg-email's arguments for `message`: "--utf8" first (the texts are passed as UTF-8
// whatever the locale), then every address behind its own "--to", "--cc" or "--bcc"
// and every file behind "--attach", so that no value is ever taken for an option; the
// placeholder recipient is left out.
// Empty texts are left out: xdg-email refuses an empty "--subject" or "--body".
QStringList xdgEmailArguments(const MailMessage& message);

// Starts xdg-email and waits a few seconds for its verdict, the windows painting
// meanwhile. A missing xdg-email, a
// missing attachment, a desktop without a mail client... come back as the Error the
// user reads, with xdg-email's own words as its detail. A mail client that is still
// running after the wait has the message: that is success, and it is left running
// (closing the program never closes the user's mail client).
Status openInDesktopMailClient(const MailMessage& message);

} // namespace velmora
