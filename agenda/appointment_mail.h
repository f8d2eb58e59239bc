#pragma once
// "Enviar cita": the mail of one appointment. The recipient is the Email of the
// linked party (Campo: "C" customer, "P" supplier, "A" sales agent, then the key);
// without a link, a party or an address it is the word "Email", for the user to
// replace in the compose window. The body is the signature (EmailCuerpo) with every
// "<!--BODY--!>" marker (in any case) replaced by the appointment's message, or the
// message followed by the signature when there is no marker.

#include "agenda/appointment.h"
#include "data/result.h"

#include <QString>

namespace velmora {
class Database;
}

namespace velmora::agenda {

inline const QString kBodyMarker = QStringLiteral("<!--BODY--!>");

QString appointmentMailBody(const QString& signature, const QString& message);

// The recipient of a link; "Email" when it cannot be found.
Result<QString> appointmentRecipient(Database& db, const QString& link);

struct AppointmentMail {
    QString to;
    QString subject;
    QString body;
    bool operator==(const AppointmentMail&) const = default;
};
Result<AppointmentMail> appointmentMail(Database& db, const Appointment& a, const QString& signature);

} // namespace velmora::agenda
