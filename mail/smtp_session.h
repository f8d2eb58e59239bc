#pragma once
// SmtpSession: one SMTP connection through libcurl that sends any number of messages.
// The first send connects (TLS verified against the system's authorities, or
// SmtpSettings::caFile, host name included) and authenticates; later sends reuse the
// connection while the server keeps it open, and reconnect when it has closed it.
// Each send has its own envelope: nothing of one message's recipients stays for the
// next. A message the server refuses (a recipient, the sender, the content) is reset
// with RSET and the connection carries the next one. Use it from one thread at a time.
//
// A batch run:
//     Result<SmtpSettings> settings = smtpSettings(dm.QueryConfiguracion());
//     SmtpSession session(*settings);
//     for (each document) {
//         OutgoingMail mail = OutgoingMail::fromSettings(*settings);
//         mail.to = address; mail.subject = ...; mail.body = ...; mail.attachments = {pdf};
//         Status sent = session.send(mail);   // that document's result
//     }
//     session.close();                           // QUIT (the destructor does it too)

#include "data/result.h"
#include "mail/outgoing_mail.h"
#include "mail/smtp_settings.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora::mail {

struct PreparedMail;

class SmtpSession {
public:
    explicit SmtpSession(SmtpSettings settings);
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    // Builds and sends one message. On failure the Error's detail is the server's
    // reply (a refused password, a refused recipient) or libcurl's own words (a
    // certificate that does not match, a host that does not answer); the password is
    // never part of it.
    Status send(const OutgoingMail& mail);
    Status send(const PreparedMail& prepared);
    // Says goodbye to the server and closes the connection; a later send connects again.
    void close();

    // How many connections the session has opened so far.
    int connectionsOpened() const { return m_connections; }
    const SmtpSettings& settings() const { return m_settings; }

private:
    struct Curl;
    Status connect();
    Status perform(const PreparedMail& prepared);
    Error failure(const QString& detail) const;
    QString url() const;

    SmtpSettings m_settings;
    std::unique_ptr<Curl> m_curl;
    int m_connections = 0;
};

// One message over a session of its own: connect, send, close.
Status sendMail(const SmtpSettings& settings, const OutgoingMail& mail);

} // namespace velmora::mail
