// SingleInstance: keeps one running application per user. A second launch hands the files it was
// given to the running instance over a local socket that only this user can reach, and exits.
//
// Wire format: one percent-encoded file URL per line, an empty line to finish; the running
// instance answers "ok\n" once it has taken the list.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The per-user endpoint: a socket in the user's private runtime folder where there is one.
    static QString defaultServerName();

    // Hands `urls` to a running instance. Returns true when one answered, false when none runs
    // (or it did not answer within `timeoutMs`).
    bool forwardToRunningInstance(const QList<QUrl>& urls, int timeoutMs = 2000);
    // Starts accepting forwarded files; replaces a stale endpoint left by a crashed instance.
    bool listen();

signals:
    void urlsReceived(const QList<QUrl>& urls);  // files a later launch was asked to open

private:
    void readFrom(QLocalSocket* socket);

    QString serverName_;               // socket path or pipe name
    QLocalServer* server_ = nullptr;   // while listening
};
