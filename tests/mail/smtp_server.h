#pragma once
// The local SMTP servers of tests/support/smtp_test_server.py, started for one test
// and stopped with it: STARTTLS, implicit TLS, implicit TLS with a certificate for
// another host, and plain, all on loopback, under a test authority trusted through
// its CA file. received() reads back every message the servers accepted, as Python's
// own mail parser decoded it.

#include "mail/smtp_settings.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class SmtpServer {
public:
    enum class Kind { StartTls, Implicit, WrongHost, Plain };

    SmtpServer();
    ~SmtpServer();

    bool started() const { return m_started; }
    QString startError() const { return m_error; }
    int port(Kind kind) const;
    QString caFile() const { return m_ca; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString spool() const { return m_spool.path(); }

    // Settings for `kind`: 127.0.0.1, its port, the test account (none for Plain),
    // its security mode and the test authority; sender "facturas@velmora.test".
    mail::SmtpSettings settings(Kind kind) const;

    // The messages received so far, oldest first.
    QList<QJsonObject> received() const;

private:
    QTemporaryDir m_spool;
    QProcess m_process;
    bool m_started = false;
    QString m_error;
    QJsonObject m_ports;
    QString m_ca;
    QString m_user;
    QString m_password;
};

// The text of the first part of `message` whose type is `type` ("text/plain"); empty
// when it has none.
QString partText(const QJsonObject& message, const QString& type);
// The values of header `name` (lower case) of `message`, decoded.
QStringList header(const QJsonObject& message, const QString& name);

} // namespace velmora::test
