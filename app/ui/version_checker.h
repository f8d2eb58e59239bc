#pragma once
// The new-version check: once, some minutes after start, the maker's version file is
// fetched (when the local copy is missing or older than three days) without blocking
// the program, and a notice is offered when it names another version. Every failure is
// silent: no network, no file, no address configured.

#include "app/core/main_commands.h"

#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

class VersionChecker : public QObject {
    Q_OBJECT
public:
    VersionChecker(QString address, QString localCopy, QString currentVersion, QObject* parent = nullptr);

    // Starts the check; `notice` is emitted at most once, later, if at all.
    void start();
    // The local copy's usual place: beside the program when that folder is writable,
    // else the user's cache folder.
    static QString defaultLocalCopy();

Q_SIGNALS:
    void notice(const QString& caption, const QString& text);
    void finished();

private:
    void readLocalCopy();

    QString m_address;
    QString m_local;
    QString m_current;
    QNetworkAccessManager* m_network = nullptr;
};

} // namespace velmora
