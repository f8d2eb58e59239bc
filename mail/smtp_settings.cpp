/*
 * Reads the company's mail settings from the configuration record and turns the SMTPTLS text into
 * a security mode. smtpSettings fills every field first and checks them only afterwards, in a
 * fixed order: server and sender address, then the security text, then the port. The first failing
 * check is the Error returned, so an empty server is reported even when SMTPTLS is also wrong.
 */
#include "mail/smtp_settings.h"

#include "data/localization/shown_text.h"
#include "data/services/configuration.h"

namespace velmora::mail {

QString smtpPassword(const Configuration& configuration)
{
    return configuration.text(QStringLiteral("SMTPPassword"));
}

bool usesNativeMailClient(const Configuration& configuration)
{
    return configuration.flag(QStringLiteral("SMTPNativo"));
}

std::optional<SmtpSecurity> securityFromText(const QString& text)
{
    // Trimmed and compared without letter case: " ssl " gives Implicit, and a blank text gives
    // None.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return SmtpSecurity::None;
    if (t.compare(QLatin1String("SSL"), Qt::CaseInsensitive) == 0)
        return SmtpSecurity::Implicit;
    if (t.compare(QLatin1String("TLS"), Qt::CaseInsensitive) == 0)
        return SmtpSecurity::StartTls;
    // Any other word, such as "STARTTLS", names no mode.
    return std::nullopt;
}

Result<SmtpSettings> smtpSettings(const Configuration& configuration)
{
    SmtpSettings s;
    s.host = configuration.text(QStringLiteral("SMTPServidor")).trimmed();
    s.port = configuration.integer(QStringLiteral("SMTPPuerto"));
    s.user = configuration.text(QStringLiteral("SMTPUsuario")).trimmed();
    s.password = smtpPassword(configuration);
    s.fromAddress = configuration.text(QStringLiteral("SMTPEmail")).trimmed();
    s.fromName = configuration.text(QStringLiteral("SMTPNombre")).trimmed();
    // Unlike the other texts, the CC and BCC lists are kept untrimmed.
    s.cc = configuration.text(QStringLiteral("SMTPEmailCC"));
    s.bcc = configuration.text(QStringLiteral("SMTPEmailBCC"));
    s.readReceipt = configuration.flag(QStringLiteral("SMTPConfirmacion"));
    s.highPriority = configuration.flag(QStringLiteral("SMTPPrioridadAlta"));
    // Empty when the variable is not set.
    s.caFile = qEnvironmentVariable(kCaFileVariable);
    if (s.host.isEmpty() || s.fromAddress.isEmpty())
        return Error(VTEXT("Debe especificar email, servidor y puerto en la configuración email."));
    const QString tls = configuration.text(QStringLiteral("SMTPTLS"));
    const std::optional<SmtpSecurity> security = securityFromText(tls);
    if (!security)
        return Error(VTEXT("La conexión cifrada «%1» de la configuración email no es válida: elija SSL o TLS."), {tls.trimmed()});
    s.security = *security;
    // 0 passes, since it stands for the mode's usual port; 70000 is refused with "70000" in the
    // message.
    if (s.port < 0 || s.port > 65535)
        return Error(VTEXT("El puerto %1 del servidor SMTP no es válido."), {QString::number(s.port)});
    return s;
}

} // namespace velmora::mail
