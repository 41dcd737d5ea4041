// The local-socket hand-over between a second launch and the running instance.
#include "app/shell/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
constexpr qint64 kMaxMessageBytes = 1 << 20;  // a list of file URLs never comes near this
}

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
#ifdef Q_OS_UNIX
    // The runtime folder belongs to the user alone (mode 0700), so no one else can connect.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!folder.isEmpty()) return QDir(folder).filePath(QStringLiteral("gridwren-instance"));
#endif
    return QStringLiteral("gridwren-instance-") + qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER"));
}

bool SingleInstance::forwardToRunningInstance(const QList<QUrl>& urls, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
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
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // Nobody answered forwardToRunningInstance, so an endpoint still there is stale.
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readFrom(socket);
        }
    });
    return true;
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
