#pragma once
// The program's mail operation with windows: installed at start as the sender of
// SendEmail (data/services/send_email.h), so that the lists', the preview's, the main
// window's and the scripts' mail all go the way the settings choose:
// - SMTPNativo: the user's own mail client (xdg-email) with the message filled in;
// - otherwise the compose window (TFormHTMLMain) filled with the message, the
//   settings' copies, the address book and the settings' flags; "Enviar" sends over
//   SMTP with the toggles and texts the user left, and closing it sends nothing.

#include "data/result.h"
#include "data/services/desktop_mail_client.h"

class QWidget;

namespace velmora {
class DataModuleMain;
}

namespace velmora::mail::ui {

class TFormHTMLMain;

// Makes sendInteractively the program's sender; the compose window's parent is the
// window active at the time of the call (the preview, a list, the main window).
void installProgramMailSender(DataModuleMain& dm);

// One interactive send. Success when the message has left or the user closed the
// compose window without sending; an Error (with the server's or libcurl's own
// words) when the user gave up after "Enviar" failed, and any failure of the mail
// client or of the settings.
Status sendInteractively(DataModuleMain& dm, QWidget* parent, const MailMessage& message);

// Fills a compose window as the SMTP path does before showing it (exposed for the
// settings window, which shows the same editor).
void fillComposeWindow(DataModuleMain& dm, TFormHTMLMain& window, const MailMessage& message);

} // namespace velmora::mail::ui
