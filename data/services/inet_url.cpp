/*
 * Fetches a web address synchronously by running a local event loop until the reply ends or the
 * time limit passes. The raw bytes are saved to the named file, when there is one, and only then
 * decoded by the encoding name. Any network failure returns an empty string instead of an error.
 */
#include "data/services/inet_url.h"

#include "data/services/atomic_file.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace velmora {

namespace {

QString decodeUtf7(const QByteArray& bytes)
{
    // RFC 2152: '+' starts modified base64 of UTF-16BE, '-' (or any non-base64 char) ends it.
    QString out;
    // Example: "Hi +AOk-" copies "Hi " as is, then pads "AOk" to "AOk=", which decodes to the
    // bytes 0x00 0xE9 and gives "é"; the closing '-' is consumed.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '+') {
            out += QLatin1Char(c);
            continue;
        }
        qsizetype j = i + 1;
        QByteArray b64;
        while (j < bytes.size() && (std::isalnum(static_cast<unsigned char>(bytes[j])) || bytes[j] == '+' || bytes[j] == '/'))
            b64 += bytes[j++];
        // "+-" has no base64 run and stands for a literal '+'.
        if (b64.isEmpty()) {
            out += QLatin1Char('+');
        } else {
            while (b64.size() % 4)
                b64 += '=';
            const QByteArray raw = QByteArray::fromBase64(b64);
            // Bytes are read in big-endian pairs; a trailing odd byte produces no character.
            for (qsizetype k = 0; k + 1 < raw.size(); k += 2)
                out += QChar(char16_t((uchar(raw[k]) << 8) | uchar(raw[k + 1])));
        }
        if (j < bytes.size() && bytes[j] == '-')
            ++j;
        // The outer ++i then resumes at j, the first byte after the encoded run.
        i = j - 1;
    }
    return out;
}

} // namespace

QString decodeInetText(const QByteArray& bytes, const QString& encoding)
{
    if (encoding == u"UTF8")
        return QString::fromUtf8(bytes);
    if (encoding == u"Unicode") {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(bytes);
    }
    if (encoding == u"ANSI") {
        QStringDecoder d("windows-1252");
        return d.isValid() ? d.decode(bytes) : QString::fromLatin1(bytes);
    }
    if (encoding == u"UTF7")
        return decodeUtf7(bytes);
    // ASCII: bytes above 127 are not ASCII; keep them as Latin-1 rather than drop text.
    return QString::fromLatin1(bytes);
}

Result<QString> qGetInetURL(const QString& url, const QString& file, const QString& encoding, int timeoutMs)
{
    // This is a process-wide setting, so the request goes through the system's proxy
    // configuration.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName());
    // Redirects are followed except those from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The transfer timeout only catches a stalled transfer; the single-shot timer below also caps
    // the total wait at timeoutMs.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // The windows keep painting, but clicks and typing wait until the fetch ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QByteArray body;
    // When the timer fires first, the reply is still running: it is aborted and an empty text is
    // returned.
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (ok)
        body = reply->readAll();
    else
        reply->abort();
    reply->deleteLater();
    if (!ok)
        return QString();
    if (!file.isEmpty()) {
        if (Status s = writeFileAtomically(file, body); !s)
            return s.error();
    }
    return decodeInetText(body, encoding);
}

} // namespace velmora
