#pragma once
// The company's mail settings as the senders use them, read from the configuration
// record. Everything that reads the SMTP password goes through smtpPassword(), so
// that moving the secret out of the record changes one function.

#include "data/result.h"

#include <QString>

#include <optional>

namespace velmora {
class Configuration;
}

namespace velmora::mail {

enum class SmtpSecurity {
    None,     // plain SMTP, as the user chose it
    Implicit, // "SSL": TLS from the first byte (smtps)
    StartTls, // "TLS": STARTTLS is required; a server that refuses it is an error
};

struct SmtpSettings {
    QString host;
    int port = 0; // 0: the usual port of the security mode (465 for SSL, 25 otherwise)
    QString user;
    QString password;
    SmtpSecurity security = SmtpSecurity::None;
    // A PEM file of the authorities that may sign the server's certificate, instead of
    // the system's store (a company's private authority; the tests' own).
    QString caFile;
    QString fromAddress;
    QString fromName;
    QString cc;  // ";" lists added to every interactive and batch mail
    QString bcc;
    bool readReceipt = false;
    bool highPriority = false;
};

// The environment variable that names SmtpSettings::caFile.
inline constexpr char kCaFileVariable[] = "VELMORA_SMTP_CAFILE";

// The SMTP password of the company.
QString smtpPassword(const Configuration& configuration);

// SMTPNativo: mail goes through the user's own mail client.
bool usesNativeMailClient(const Configuration& configuration);

// The settings of SMTPServidor, SMTPPuerto, SMTPUsuario, SMTPTLS, SMTPEmail... An
// empty server or sender address is an Error (nothing could be sent), and so is an
// SMTPTLS that is neither empty, "SSL" nor "TLS" (in any letter case): a value the
// program does not understand never becomes plain text.
Result<SmtpSettings> smtpSettings(const Configuration& configuration);

// SMTPTLS as a security mode; nothing for a value that names none.
std::optional<SmtpSecurity> securityFromText(const QString& text);

} // namespace velmora::mail
