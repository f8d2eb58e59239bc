#include "mail/smtp_session.h"

#include "data/localization/shown_text.h"
#include "mail/mime_message.h"

#include <QSysInfo>
#include <QUrl>

#include <curl/curl.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace velmora::mail {

namespace {

constexpr long kConnectTimeoutSeconds = 20;
// A transfer that moves less than a byte a second for this long has stalled.
constexpr long kStallSeconds = 60;
// How long QUIT waits for the server's goodbye.
constexpr int kGoodbyeSeconds = 5;
// A reply longer than this is not a reply.
constexpr qsizetype kLongestReply = 64 * 1024;

void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host that could change the address libcurl reads ("a/b", "user@host", blanks)
// is refused rather than spliced into the URL.
bool isPlainHost(const QString& host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host)
        if (c.isSpace() || QStringView(u"/\\@?#%<>\"'").contains(c) || c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

// A reply of the server: its code (0 when the connection was lost) and its lines.
struct Reply {
    int code = 0;
    QByteArray text;
};

struct SmtpSession::Curl {
    CURL* handle = nullptr;
    char errors[CURL_ERROR_SIZE] = {};
    // While connecting (greeting, EHLO, STARTTLS, AUTH, all libcurl's): the server's
    // last reply, and the last one that refused something, whose reason must not hide
    // behind the goodbye that follows it.
    QByteArray reply;
    QByteArray refusal;
    bool commandSent = false;
    // Bytes read after the connection was set up that no reply has taken yet.
    QByteArray inbox;
    // Why the connection was lost, when it was.
    QString lost;

    ~Curl()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }

    // Only the server's replies are kept: what we send (AUTH with the credentials
    // among it) is never looked at, stored or printed.
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        auto* c = static_cast<Curl*>(self);
        if (type == CURLINFO_HEADER_OUT) {
            c->commandSent = true;
        } else if (type == CURLINFO_HEADER_IN) {
            if (c->commandSent) {
                c->reply.clear();
                c->commandSent = false;
            }
            c->reply.append(data, qsizetype(size));
            if (c->reply.startsWith('4') || c->reply.startsWith('5'))
                c->refusal = c->reply;
        }
        return 0;
    }

    bool wait(short events, int seconds)
    {
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(handle, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD)
            return false;
        pollfd p{socket, events, 0};
        int n;
        do
            n = ::poll(&p, 1, seconds * 1000);
        while (n < 0 && errno == EINTR);
        return n > 0;
    }

    bool write(const QByteArray& bytes)
    {
        qsizetype offset = 0;
        while (offset < bytes.size()) {
            size_t n = 0;
            const CURLcode rc = curl_easy_send(handle, bytes.constData() + offset, size_t(bytes.size() - offset), &n);
            if (rc == CURLE_AGAIN) {
                if (!wait(POLLOUT, kStallSeconds))
                    return loseConnection(QStringLiteral("The server stopped reading."));
                continue;
            }
            if (rc != CURLE_OK)
                return loseConnection(QString::fromUtf8(curl_easy_strerror(rc)));
            offset += qsizetype(n);
        }
        return true;
    }

    // The next whole reply: lines "250-..." up to the last one, "250 ...".
    Reply read(int seconds = kStallSeconds)
    {
        for (;;) {
            qsizetype from = 0;
            for (qsizetype eol; (eol = inbox.indexOf('\n', from)) >= 0; from = eol + 1) {
                const QByteArray line = inbox.mid(from, eol - from).trimmed();
                if (line.size() >= 3 && (line.size() == 3 || line.at(3) == ' ')) {
                    Reply r;
                    r.code = line.left(3).toInt();
                    r.text = inbox.left(eol).trimmed();
                    inbox.remove(0, eol + 1);
                    if (r.code == 0)
                        loseConnection(QStringLiteral("The server's reply cannot be read."));
                    return r;
                }
            }
            if (inbox.size() > kLongestReply) {
                loseConnection(QStringLiteral("The server's reply cannot be read."));
                return {};
            }
            char buffer[4096];
            size_t n = 0;
            const CURLcode rc = curl_easy_recv(handle, buffer, sizeof buffer, &n);
            if (rc == CURLE_AGAIN) {
                if (!wait(POLLIN, seconds)) {
                    loseConnection(QStringLiteral("The server did not answer."));
                    return {};
                }
                continue;
            }
            if (rc != CURLE_OK || n == 0) {
                loseConnection(rc != CURLE_OK ? QString::fromUtf8(curl_easy_strerror(rc))
                                              : QStringLiteral("The server closed the connection."));
                return {};
            }
            inbox.append(buffer, qsizetype(n));
        }
    }

    Reply command(const QByteArray& line, int seconds = kStallSeconds)
    {
        if (!write(line + "\r\n"))
            return {};
        return read(seconds);
    }

    bool loseConnection(const QString& why)
    {
        if (lost.isEmpty())
            lost = why;
        return false;
    }
};

namespace {

// The message as DATA carries it: a line that starts with a dot gets a second one,
// and a lone dot ends it.
QByteArray dataOf(const QByteArray& message)
{
    QByteArray out;
    out.reserve(message.size() + message.size() / 64 + 8);
    if (message.startsWith('.'))
        out += '.';
    qsizetype from = 0;
    for (qsizetype dot; (dot = message.indexOf("\n.", from)) >= 0; from = dot + 1) {
        out.append(message.constData() + from, dot + 1 - from);
        out += '.';
    }
    out.append(message.constData() + from, message.size() - from);
    if (!out.endsWith("\r\n"))
        out += "\r\n";
    return out + ".\r\n";
}

// An address goes into a command line between < and >: nothing in it may end that
// line or the brackets.
bool plainAddress(const QString& address)
{
    for (const QChar c : address)
        if (c.category() == QChar::Other_Control || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    return !address.isEmpty();
}

QByteArray addressParameter(const QString& address)
{
    return '<' + address.toUtf8() + '>';
}

} // namespace

SmtpSession::SmtpSession(SmtpSettings settings) : m_settings(std::move(settings)) {}

SmtpSession::~SmtpSession() { close(); }

void SmtpSession::close()
{
    if (m_curl && m_curl->lost.isEmpty())
        (void)m_curl->command("QUIT", kGoodbyeSeconds);
    m_curl.reset();
}

QString SmtpSession::url() const
{
    QString host = m_settings.host;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    QString u = (m_settings.security == SmtpSecurity::Implicit ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host;
    if (m_settings.port > 0)
        u += QLatin1Char(':') + QString::number(m_settings.port);
    // The path is the name we greet the server with (EHLO).
    QString self = QSysInfo::machineHostName();
    if (self.isEmpty() || !isPlainHost(self))
        self = QStringLiteral("localhost");
    return u + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(self));
}

Status SmtpSession::send(const OutgoingMail& mail)
{
    Result<PreparedMail> prepared = prepareMail(mail);
    if (!prepared)
        return prepared.error();
    return send(*prepared);
}

Status SmtpSession::send(const PreparedMail& prepared)
{
    if (!isPlainHost(m_settings.host))
        return Error(VTEXT("El servidor SMTP «%1» no es válido."), {m_settings.host});
    if (!plainAddress(prepared.sender))
        return Error(VTEXT("La dirección de correo «%1» no es válida."), {prepared.sender});
    for (const QString& r : prepared.recipients)
        if (!plainAddress(r))
            return Error(VTEXT("La dirección de correo «%1» no es válida."), {r});
    return perform(prepared);
}

Error SmtpSession::failure(const QString& detail) const
{
    QString text = detail;
    if (m_settings.password.size() >= 4)
        text.replace(m_settings.password, QStringLiteral("****"));
    return Error(VTEXT("No se ha podido enviar el correo."), {}, text);
}

// Connects, says EHLO, upgrades to TLS and authenticates (libcurl does all of it);
// the messages then go over the connection with our own commands, so that a refusal
// of one message is answered with RSET and the connection carries the next.
Status SmtpSession::connect()
{
    initCurl();
    m_curl = std::make_unique<Curl>();
    m_curl->handle = curl_easy_init();
    if (!m_curl->handle) {
        m_curl.reset();
        return Error(VTEXT("No se ha podido enviar el correo."), {}, QStringLiteral("curl_easy_init failed"));
    }
    CURL* h = m_curl->handle;
    curl_easy_setopt(h, CURLOPT_URL, url().toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    // "TLS" must upgrade or fail; "SSL" is TLS from the start anyway.
    curl_easy_setopt(h, CURLOPT_USE_SSL,
                     m_settings.security == SmtpSecurity::None ? long(CURLUSESSL_NONE) : long(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_settings.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, m_settings.caFile.toLocal8Bit().constData());
    // No user name: the server is not asked to authenticate us.
    if (!m_settings.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, m_settings.user.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    }
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, m_curl->errors);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Curl::debug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, m_curl.get());
    curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);

    const CURLcode result = curl_easy_perform(h);
    long connects = 0;
    if (curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
        m_connections += int(connects);
    if (result == CURLE_OK) {
        curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
        return Status::success();
    }
    QStringList detail;
    if (const QString refusal = QString::fromUtf8(m_curl->refusal).trimmed(); !refusal.isEmpty())
        detail << refusal;
    detail << (m_curl->errors[0] ? QString::fromUtf8(m_curl->errors) : QString::fromUtf8(curl_easy_strerror(result)));
    m_curl.reset();
    return failure(detail.join(QLatin1Char('\n')));
}

Status SmtpSession::perform(const PreparedMail& prepared)
{
    // A connection kept from an earlier message may have been closed by the server
    // meanwhile: then the message goes once more over a new one.
    for (int attempt = 0;; ++attempt) {
        const bool reused = m_curl != nullptr;
        if (!m_curl)
            if (Status s = connect(); !s)
                return s;
        Curl& c = *m_curl;
        const auto refused = [&](const Reply& r) -> Status {
            const QString detail = QString::fromUtf8(r.text);
            // 421: the server is closing the connection; otherwise the transaction is
            // reset and the connection stays for the next message.
            if (r.code == 421 || c.command("RSET").code != 250)
                m_curl.reset();
            return failure(detail);
        };

        const bool utf8 = std::any_of(prepared.recipients.cbegin(), prepared.recipients.cend(),
                                      [](const QString& r) { return r.toUtf8().size() != r.size(); }) ||
                          prepared.sender.toUtf8().size() != prepared.sender.size();
        Reply r = c.command("MAIL FROM:" + addressParameter(prepared.sender) + (utf8 ? " SMTPUTF8" : ""));
        if (r.code == 0 || (r.code == 421 && reused)) {
            const QString why = r.code == 0 ? c.lost : QString::fromUtf8(r.text);
            m_curl.reset();
            if (reused && attempt == 0)
                continue;
            return failure(why);
        }
        if (r.code / 100 != 2)
            return refused(r);
        for (const QString& to : prepared.recipients) {
            r = c.command("RCPT TO:" + addressParameter(to));
            if (r.code == 0)
                break;
            if (r.code != 250 && r.code != 251)
                return refused(r);
        }
        if (r.code != 0) {
            r = c.command("DATA");
            if (r.code != 0 && r.code != 354)
                return refused(r);
        }
        if (r.code != 0 && c.write(dataOf(prepared.data))) {
            r = c.read();
            if (r.code == 250)
                return Status::success();
            if (r.code != 0)
                return refused(r);
        }
        const QString why = c.lost;
        m_curl.reset();
        return failure(why);
    }
}

Status sendMail(const SmtpSettings& settings, const OutgoingMail& mail)
{
    SmtpSession session(settings);
    const Status sent = session.send(mail);
    session.close();
    return sent;
}

} // namespace velmora::mail
