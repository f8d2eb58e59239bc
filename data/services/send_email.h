#pragma once
// SendEmail: the program's one mail operation, used by the lists' and the preview's
// "Enviar", the main window's mail commands and the scripts' qSendMail. The sender
// the mail settings choose installs itself here; until one is installed, the message
// opens in the user's own mail client with its attachments (desktop_mail_client.h).

#include "data/result.h"
#include "data/services/desktop_mail_client.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace velmora {

class Configuration;

using MailSender = std::function<Status(const MailMessage& message)>;
// Installs the program's sender; an empty function goes back to the mail client.
void setMailSender(MailSender sender);

// The message the caller gives, copied to the settings' SMTPEmailCC and SMTPEmailBCC.
Status SendEmail(const Configuration& settings, const QString& to, const QString& subject, const QString& body,
                 const QStringList& attachments);

} // namespace velmora
