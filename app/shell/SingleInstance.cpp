// The local-socket hand-over between a second launch and the running instance.
#include "app/shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {
constexpr qint64 kMaxMessageBytes = 1 << 20;                             // a list of file URLs never comes near this
const QByteArray kTokenPrefix = QByteArrayLiteral("activation-token:");  // the line that carries the launch's token

// The display part of the name: the characters that are safe in a file name, the rest as '_'.
QString safeName(const QString& text) {
    QString safe;
    for (QChar c : text)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == u'.' || c == u'-' ? c : QChar(u'_');
    // Socket paths are short (108 bytes): a long display name is replaced by its hash.
    if (safe.size() > 40)
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
    return safe;
}

#ifdef Q_OS_UNIX
// The user id of the process at the other end of a connected local socket.
std::optional<uid_t> peerUid(qintptr descriptor) {
    if (descriptor < 0) return std::nullopt;
#if defined(SO_PEERCRED)
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(static_cast<int>(descriptor), &uid, &gid) != 0) return std::nullopt;
    return uid;
#endif
}
#endif

// Whether the peer of `socket` is this user (always true where the system cannot tell, on
// Windows, whose pipes are already limited to the user).
bool peerIsThisUser(const QLocalSocket& socket) {
#ifdef Q_OS_UNIX
    const std::optional<uid_t> uid = peerUid(socket.socketDescriptor());
    return uid && *uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}
}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverNameFor(const QString& privateFolder, const QString& display,
                                      const QString& waylandDisplay) {
    QString key;
    if (!display.isEmpty()) {
        // ":1" and ":1.0" are the same X server; the screen number does not matter.
        QString server = display;
        const qsizetype colon = server.lastIndexOf(u':');
        const qsizetype dot = server.lastIndexOf(u'.');
        if (colon >= 0 && dot > colon) server.truncate(dot);
        key = QStringLiteral("x11-") + safeName(server);
    } else if (!waylandDisplay.isEmpty()) {
        key = QStringLiteral("wayland-") + safeName(waylandDisplay);
    } else {
        key = QStringLiteral("nodisplay");
    }
    return QDir(privateFolder).filePath(QStringLiteral("gridwren-") + key);
}

bool SingleInstance::ensurePrivateFolder(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
#else
    return QDir().mkpath(path);
#endif
}

QString SingleInstance::defaultServerName() {
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
#ifdef Q_OS_UNIX
    // The runtime folder when it is really private; otherwise a folder of our own, never a
    // shared one: anyone can create a name in /tmp first and wait there for our files.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && ensurePrivateFolder(runtime)) {
        return serverNameFor(runtime, display, wayland);
    }
    const QString own = QDir::temp().filePath(QStringLiteral("gridwren-%1").arg(getuid()));
    if (ensurePrivateFolder(own)) return serverNameFor(own, display, wayland);
    return {};
#else
    return QStringLiteral("gridwren-instance-") + safeName(qEnvironmentVariable("USERNAME")) + u'-' +
           QFileInfo(serverNameFor(QString(), display, wayland)).fileName();
#endif
}

namespace {
// One attempt at the hand-over, on a connection that is open. Returns the answer, or nothing
// when the server dropped the connection or `deadline` passed first.
std::optional<bool> sendList(QLocalSocket& socket, const QByteArray& message, const QDeadlineTimer& deadline) {
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return std::nullopt;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) return std::nullopt;
    }
    return socket.readLine().trimmed() == "ok";
}

// Connection errors that mean nobody listens at the endpoint.
bool meansNobodyListens(QLocalSocket::LocalSocketError error) {
    return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError;
}
}  // namespace

SingleInstance::Forward SingleInstance::forwardToRunningInstance(const QList<QUrl>& urls, int patienceMs) {
    if (serverName_.isEmpty()) return Forward::noInstance;
    QByteArray message;
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    if (!token.isEmpty()) message += kTokenPrefix + token.toPercentEncoding() + '\n';
    for (const QUrl& url : urls) message += url.toEncoded() + '\n';
    message += '\n';

    const QDeadlineTimer deadline(patienceMs);
    int pauseMs = 50;  // doubles after each dropped attempt, up to a second
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
            // Our file names go only to a process of our own.
            if (!peerIsThisUser(socket)) {
                socket.abort();
                return Forward::noAnswer;
            }
            if (const std::optional<bool> answer = sendList(socket, message, deadline)) {
                return *answer ? Forward::handedOver : Forward::noAnswer;
            }
        } else if (meansNobodyListens(socket.error())) {
            return Forward::noInstance;
        }
        // Connected but dropped (every slot taken), or the connection is still queued: the
        // instance is alive and busy, so wait a little and try again.
        socket.abort();
        if (deadline.hasExpired()) return Forward::noAnswer;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(pauseMs, deadline.remainingTime())));
        pauseMs = std::min(pauseMs * 2, 1000);
        if (deadline.hasExpired()) return Forward::noAnswer;
    }
}

bool SingleInstance::isStale(const QString& serverName) {
    QLocalSocket probe;
    probe.connectToServer(serverName);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    return meansNobodyListens(probe.error());
}

bool SingleInstance::listen() {
    if (serverName_.isEmpty()) return false;
    server_ = new QLocalServer(this);
#ifndef Q_OS_UNIX
    server_->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    // On Unix the endpoint lies in a folder only this user can enter and both ends check the
    // peer, so no access option is needed; and with one, Qt binds a temporary name and renames it
    // over the path, which would silently take the endpoint of an instance that is running. A
    // plain bind fails on an existing endpoint instead, and only a stale one is replaced below.
    server_->setMaxPendingConnections(maxOpenConnections);
    if (!server_->listen(serverName_)) {
        // An endpoint left by a crashed instance refuses connections; it lies in our private
        // folder, so it is ours to remove. One whose server accepts connections belongs to a
        // running instance, however busy, and stays.
        if (!isStale(serverName_)) {
            delete std::exchange(server_, nullptr);
            return false;
        }
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) {
            delete std::exchange(server_, nullptr);
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) accept(socket);
    });
    return true;
}

void SingleInstance::accept(QLocalSocket* socket) {
    if (!peerIsThisUser(*socket) || open_.size() >= maxOpenConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    open_.insert(socket);
    auto drop = [this, socket] {
        if (!open_.remove(socket)) return;
        socket->abort();
        socket->deleteLater();
    };
    // A peer that connects and then sends nothing, or half a list, is dropped after a while.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->start(idleTimeoutMs_);
    connect(idle, &QTimer::timeout, this, drop);
    connect(socket, &QLocalSocket::disconnected, this, drop);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
        idle->start(idleTimeoutMs_);
        readFrom(socket);
    });
    readFrom(socket);
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    if (socket->bytesAvailable() > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    // Wait until the list is complete: it ends with an empty line.
    const QByteArray pending = socket->peek(socket->bytesAvailable());
    if (!pending.startsWith('\n') && !pending.contains("\n\n")) return;
    const QList<QByteArray> lines = socket->readAll().split('\n');
    QList<QUrl> urls;
    QString token;
    for (const QByteArray& line : lines) {
        if (line.isEmpty()) break;
        if (line.startsWith(kTokenPrefix)) {
            token = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(kTokenPrefix.size())));
            continue;
        }
        const QUrl url = QUrl::fromEncoded(line);
        if (url.isValid() && url.isLocalFile()) urls.append(url);
    }
    // A launch that gave up waiting has closed its end and opened the files itself: its list,
    // still queued here, is not opened a second time. The answer cannot be sent to it.
    socket->write("ok\n");
    const bool launchWaits = socket->flush() && socket->state() == QLocalSocket::ConnectedState;
    socket->disconnectFromServer();
    if (launchWaits) emit urlsReceived(urls, token);
}
