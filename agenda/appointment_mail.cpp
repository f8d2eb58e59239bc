/*
 * Builds the mail for one appointment. The recipient is looked up from the Campo link and the
 * subject is copied. The body merges the message into the signature. appointmentMail calls the
 * other two functions and passes on any database error unchanged.
 */
#include "agenda/appointment_mail.h"

#include "data/database.h"

namespace velmora::agenda {

QString appointmentMailBody(const QString& signature, const QString& message)
{
    if (signature.contains(kBodyMarker, Qt::CaseInsensitive)) {
        QString body = signature;
        body.replace(kBodyMarker, message, Qt::CaseInsensitive);
        return body;
    }
    // The two are joined directly when either is empty or the message already ends a line, so
    // "Hola\n" plus "Firma" gives "Hola\nFirma" with no blank line.
    if (message.isEmpty() || signature.isEmpty() || message.endsWith(QLatin1Char('\n')))
        return message + signature;
    // A line between them, so that the signature does not run on from the text.
    return message + QLatin1Char('\n') + signature;
}

Result<QString> appointmentRecipient(Database& db, const QString& link)
{
    const QString fallback = QStringLiteral("Email");
    if (link.size() < 2)
        return fallback;
    QString table;
    // The first letter, in either case, picks the party table and the rest of the link is the key,
    // so "c42" looks up CLIENTES where ID_CLIENTES is "42".
    switch (link.at(0).toUpper().unicode()) {
    case 'C':
        table = QStringLiteral("CLIENTES");
        break;
    case 'P':
        table = QStringLiteral("PROVEEDORES");
        break;
    case 'A':
        table = QStringLiteral("COMERCIALES");
        break;
    default:
        return fallback;
    }
    // The key is a bound value: a link is stored text, never SQL.
    auto email = db.scalar(QStringLiteral("SELECT Email FROM ") + table + QStringLiteral(" WHERE ID_") + table
                               + QStringLiteral(" = :K"),
                           {{QStringLiteral("K"), link.mid(1)}});
    if (!email)
        return email.error();
    const QString address = email->toString().trimmed();
    return address.isEmpty() ? fallback : address;
}

Result<AppointmentMail> appointmentMail(Database& db, const Appointment& a, const QString& signature)
{
    auto to = appointmentRecipient(db, a.campo);
    if (!to)
        return to.error();
    return AppointmentMail{*to, a.subject, appointmentMailBody(signature, a.message)};
}

} // namespace velmora::agenda
