// The local-socket hand-over between a second launch and the running instance.
#include "app/shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QFileInfo>
#include <cerrno>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {
constexpr qint64 kMaxMessageBytes = 1 << 20;  // a list of file URLs never comes near this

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

bool SingleInstance::forwardToRunningInstance(const QList<QUrl>& urls, int timeoutMs) {
    if (serverName_.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    // Our file names go only to a process of our own.
    if (!peerIsThisUser(socket)) {
        socket.abort();
        return false;
    }
    QByteArray message;
    for (const QUrl& url : urls) message += url.toEncoded() + '\n';
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    }
    return socket.readLine().trimmed() == "ok";
}

bool SingleInstance::listen() {
    if (serverName_.isEmpty()) return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(maxOpenConnections);
    if (!server_->listen(serverName_)) {
        // Nobody answered forwardToRunningInstance, so an endpoint still there is stale; it lies
        // in our private folder, so it is ours to remove.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) return false;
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
    for (const QByteArray& line : lines) {
        if (line.isEmpty()) break;
        const QUrl url = QUrl::fromEncoded(line);
        if (url.isValid() && url.isLocalFile()) urls.append(url);
    }
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    emit urlsReceived(urls);
}
