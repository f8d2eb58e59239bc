#include "mail/smtp_session.h"

#include "data/localization/shown_text.h"
#include "mail/mime_message.h"

#include <QSysInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace velmora::mail {

namespace {

constexpr long kConnectTimeoutSeconds = 20;
// A transfer that moves less than a byte a second for this long has stalled.
constexpr long kStallSeconds = 60;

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

struct SmtpSession::Curl {
    CURL* handle = nullptr;
    curl_slist* recipients = nullptr;
    char errors[CURL_ERROR_SIZE] = {};
    QByteArray payload;
    qsizetype offset = 0;
    // The server's last reply (the lines it sent after our last command), and the last
    // one that refused something: after a refusal libcurl still says QUIT, and the
    // server's goodbye must not hide its reason.
    QByteArray reply;
    QByteArray refusal;
    bool commandSent = false;

    ~Curl()
    {
        if (handle)
            curl_easy_cleanup(handle);
        curl_slist_free_all(recipients);
    }

    static size_t read(char* buffer, size_t size, size_t count, void* self)
    {
        auto* c = static_cast<Curl*>(self);
        const qsizetype n = std::min<qsizetype>(qsizetype(size * count), c->payload.size() - c->offset);
        std::memcpy(buffer, c->payload.constData() + c->offset, size_t(n));
        c->offset += n;
        return size_t(n);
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
};

SmtpSession::SmtpSession(SmtpSettings settings) : m_settings(std::move(settings)) {}

SmtpSession::~SmtpSession() { close(); }

void SmtpSession::close() { m_curl.reset(); }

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
    return perform(prepared);
}

Status SmtpSession::perform(const PreparedMail& prepared)
{
    initCurl();
    if (!m_curl) {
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
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &Curl::read);
        curl_easy_setopt(h, CURLOPT_READDATA, m_curl.get());
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    }
    Curl& c = *m_curl;
    CURL* h = c.handle;
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, (QLatin1Char('<') + prepared.sender + QLatin1Char('>')).toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(c.recipients);
    c.recipients = nullptr;
    for (const QString& r : prepared.recipients)
        c.recipients = curl_slist_append(c.recipients, (QLatin1Char('<') + r + QLatin1Char('>')).toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, c.recipients);
    c.payload = prepared.data;
    c.offset = 0;
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(c.payload.size()));
    c.errors[0] = '\0';
    c.reply.clear();
    c.refusal.clear();
    c.commandSent = false;

    const CURLcode result = curl_easy_perform(h);
    long connects = 0;
    if (curl_easy_getinfo(h, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
        m_connections += int(connects);
    c.payload.clear();
    if (result == CURLE_OK)
        return Status::success();

    QStringList detail;
    if (const QString refusal = QString::fromUtf8(c.refusal).trimmed(); !refusal.isEmpty())
        detail << refusal;
    detail << (c.errors[0] ? QString::fromUtf8(c.errors) : QString::fromUtf8(curl_easy_strerror(result)));
    QString text = detail.join(QLatin1Char('\n'));
    if (m_settings.password.size() >= 4)
        text.replace(m_settings.password, QStringLiteral("****"));
    return Error(VTEXT("No se ha podido enviar el correo."), {}, text);
}

Status sendMail(const SmtpSettings& settings, const OutgoingMail& mail)
{
    SmtpSession session(settings);
    const Status sent = session.send(mail);
    session.close();
    return sent;
}

} // namespace velmora::mail
