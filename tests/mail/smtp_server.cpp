/*
 * Runs the Python SMTP test servers as a child process for the lifetime of one SmtpServer and
 * reads back what they accepted. The constructor starts the script with the spool folder, waits
 * for its single JSON line of ports, CA file and account, and keeps that object. port() and
 * settings() build client settings from it, and received() reads the spooled JSON messages. The
 * destructor stops the script by closing its standard input. partText() and header() pick parts
 * and header values out of one received message.
 */
#include "smtp_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace velmora::test {

SmtpServer::SmtpServer()
{
    // The script gets the spool folder, where it writes each accepted message as a .json file that
    // received() reads back.
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    m_process.setArguments({QStringLiteral(VELMORA_SOURCE_DIR "/tests/support/smtp_test_server.py"), m_spool.path()});
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    // One line of JSON once every server listens (making the certificates takes a moment).
    QByteArray line;
    // Reads until a whole line has arrived, the process has ended, or 30 s pass with no new
    // output.
    while (!line.contains('\n') && m_process.state() == QProcess::Running && m_process.waitForReadyRead(30000))
        line += m_process.readAllStandardOutput();
    const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed());
    if (!doc.isObject()) {
        // Anything that is not a JSON object becomes startError(): the output read so far plus
        // stderr. started() stays false.
        m_error = QString::fromUtf8(line + m_process.readAllStandardError());
        return;
    }
    m_ports = doc.object();
    m_ca = m_ports.value(QStringLiteral("ca")).toString();
    m_user = m_ports.value(QStringLiteral("user")).toString();
    m_password = m_ports.value(QStringLiteral("password")).toString();
    m_started = true;
}

SmtpServer::~SmtpServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The server stops when its standard input closes.
    m_process.closeWriteChannel();
    // The script gets 10 s to exit on its own before it is killed.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int SmtpServer::port(Kind kind) const
{
    // Indexed by the Kind value, so this order must follow the enum's: StartTls, Implicit,
    // WrongHost, Plain. A key missing from the startup line gives port 0.
    static const char* const names[] = {"starttls", "implicit", "wronghost", "plain"};
    return m_ports.value(QString::fromLatin1(names[int(kind)])).toInt();
}

mail::SmtpSettings SmtpServer::settings(Kind kind) const
{
    mail::SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port(kind);
    s.caFile = m_ca;
    s.fromAddress = QStringLiteral("facturas@velmora.test");
    switch (kind) {
    case Kind::StartTls:
        s.security = mail::SmtpSecurity::StartTls;
        break;
    case Kind::Implicit:
    case Kind::WrongHost:
        s.security = mail::SmtpSecurity::Implicit;
        break;
    case Kind::Plain:
        s.security = mail::SmtpSecurity::None;
        // Plain returns before the account is set, so its settings carry no user or password and
        // the client sends without AUTH.
        return s;
    }
    s.user = m_user;
    s.password = m_password;
    return s;
}

QList<QJsonObject> SmtpServer::received() const
{
    QList<QJsonObject> out;
    const QDir dir(m_spool.path());
    // Files are sorted by name. A file that cannot be opened is skipped, and one that is not valid
    // JSON gives an empty object.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out << QJsonDocument::fromJson(f.readAll()).object();
    }
    return out;
}

QString partText(const QJsonObject& message, const QString& type)
{
    for (const QJsonValue& part : message.value(QStringLiteral("parts")).toArray())
        if (part.toObject().value(QStringLiteral("type")).toString() == type)
            return part.toObject().value(QStringLiteral("text")).toString();
    return {};
}

QStringList header(const QJsonObject& message, const QString& name)
{
    QStringList out;
    for (const QJsonValue& v : message.value(QStringLiteral("headers")).toObject().value(name).toArray())
        out << v.toString();
    return out;
}

} // namespace velmora::test
