/*
 * Checks for a newer version through a local copy of a notice file, downloading a fresh copy only
 * when versionCopyDue says the current one is stale. start either reads the existing copy at once
 * or fetches the address asynchronously, overwrites the copy only on a successful reply, then
 * reads it. Both paths end in readLocalCopy, which emits notice when readVersionNotice finds one
 * for the current version and then emits finished.
 */
#include "app/ui/version_checker.h"

#include "data/services/atomic_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>

namespace velmora {

VersionChecker::VersionChecker(QString address, QString localCopy, QString currentVersion, QObject* parent)
    : QObject(parent), m_address(std::move(address)), m_local(std::move(localCopy)), m_current(std::move(currentVersion))
{
}

// Keeps the copy next to the program when that folder is writable, otherwise in the user's cache
// folder, which is created if needed.
QString VersionChecker::defaultLocalCopy()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    if (QFileInfo(programDir).isWritable())
        return QDir(programDir).filePath(QStringLiteral("velmora.txt"));
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cache);
    return QDir(cache).filePath(QStringLiteral("velmora.txt"));
}

void VersionChecker::start()
{
    // Without an address, finished is emitted right away and no notice is given.
    if (m_address.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    if (!versionCopyDue(m_local, QDateTime::currentDateTime())) {
        readLocalCopy();
        return;
    }
    m_network = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(m_address)};
    // Always goes to the network and bypasses the HTTP cache; a redirect is followed only when it
    // is not less secure, and a transfer fails after 20 seconds.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(20000);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 is also accepted, because a reply carries no HTTP status code when it was not
        // fetched over HTTP.
        if (reply->error() == QNetworkReply::NoError && (status == 0 || status == 200)) {
            const QByteArray body = reply->readAll();
            // A failed write keeps the old copy; the check stays silent either way.
            (void)writeFileAtomically(m_local, body);
        }
        // The copy is read whether or not the download succeeded, so a failure falls back to the
        // last saved notice.
        readLocalCopy();
    });
}

void VersionChecker::readLocalCopy()
{
    QFile f(m_local);
    if (f.open(QIODevice::ReadOnly)) {
        // At most 64 KiB of the copy is read.
        if (auto n = readVersionNotice(QString::fromUtf8(f.read(64 * 1024)), m_current))
            Q_EMIT notice(n->caption, n->text);
    }
    Q_EMIT finished();
}

} // namespace velmora
