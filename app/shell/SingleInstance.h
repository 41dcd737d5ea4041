// SingleInstance: keeps one running application per user and display. A second launch on the
// same display hands the files it was given to the running instance and exits; a launch on
// another display (a second X server, Xvfb beside a desktop) starts a window of its own there.
//
// The endpoint is a local socket in a folder only this user can enter: the user's runtime
// folder when it is private, otherwise a folder of our own under /tmp that we create with mode
// 0700 and check. Both ends check that the peer runs as the same user, a connection that stays
// silent is dropped after a short time, and only a few may be open at once.
//
// A running instance that is busy (its event loop held up by long work, or every connection slot
// taken by silent peers) is still alive: a second launch keeps trying, with growing pauses, for
// several seconds, and only an endpoint that refuses connections counts as stale and is replaced.
//
// Wire format: one percent-encoded file URL per line, an empty line to finish; the running
// instance answers "ok\n" once it has taken the list. A launch started with an activation token
// (XDG_ACTIVATION_TOKEN, which Wayland compositors require before they focus another window)
// sends it first as "activation-token:TOKEN", percent-encoded; older receivers skip that line.
#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr int maxOpenConnections = 8;       // more at once are refused
    static constexpr int defaultIdleTimeoutMs = 3000;  // a connection silent this long is dropped
    static constexpr int defaultPatienceMs = 10000;    // how long a second launch waits for a busy instance

    // What became of a hand-over.
    enum class Forward {
        handedOver,  // a running instance of this user took the files
        noInstance,  // nothing listens: the endpoint is missing or refuses connections (stale)
        noAnswer,    // something listens but did not take the files in time, or is not this user's
    };

    // `serverName` is the socket path; empty turns the hand-over off (every launch stands alone).
    explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // The endpoint of this user on this display, or empty when no private folder can be had.
    static QString defaultServerName();
    // The endpoint in `privateFolder` for the display named by `display` (X11) or
    // `waylandDisplay`; pure, for tests.
    static QString serverNameFor(const QString& privateFolder, const QString& display, const QString& waylandDisplay);
    // Makes sure `path` is a folder that only this user can enter: creates it with mode 0700,
    // or accepts it when it is a real folder (no link) owned by this user with no access for
    // anyone else. Returns false otherwise.
    static bool ensurePrivateFolder(const QString& path);

    // Hands `urls` to a running instance. An instance that accepts the connection but does not
    // answer yet, or drops it because it is crowded, is tried again with growing pauses until
    // `patienceMs` have passed in all.
    Forward forwardToRunningInstance(const QList<QUrl>& urls, int patienceMs = defaultPatienceMs);
    // Starts accepting forwarded files; replaces a stale endpoint left by a crashed instance, but
    // never one whose server accepts connections. Returns whether this instance now listens.
    bool listen();
    // Whether `serverName` is stale: nothing answers a connection there (missing or refused).
    static bool isStale(const QString& serverName);
    // Connections open right now (for tests).
    int openConnections() const { return static_cast<int>(open_.size()); }
    // How long an accepted connection may stay silent before it is dropped.
    void setIdleTimeout(int milliseconds) { idleTimeoutMs_ = milliseconds; }

signals:
    // Files a later launch was asked to open, and the activation token it was started with (or empty).
    void urlsReceived(const QList<QUrl>& urls, const QString& activationToken);

private:
    void accept(QLocalSocket* socket);
    void readFrom(QLocalSocket* socket);

    QString serverName_;              // socket path or pipe name; empty: no hand-over
    QLocalServer* server_ = nullptr;  // while listening
    QSet<QLocalSocket*> open_;        // accepted connections not yet closed
    int idleTimeoutMs_ = defaultIdleTimeoutMs;
};
