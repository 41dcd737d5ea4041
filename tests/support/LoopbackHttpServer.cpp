// The loopback test server: request parsing, capture and scripted answers.
#include "support/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {
QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}
}  // namespace

LoopbackHttpServer::LoopbackHttpServer() : server_(new QTcpServer(this)) {
    // Port 0 lets the system choose a free port, so servers in parallel test runs do not collide;
    // port() tells which one it became.
    if (!server_->listen(QHostAddress::LocalHost, 0)) qFatal("LoopbackHttpServer: cannot listen on 127.0.0.1");
    connect(server_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The entry is keyed by the socket's address and must go with it, or a later
                // socket at the same address would inherit leftover bytes.
                pending_.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

quint16 LoopbackHttpServer::port() const { return server_->serverPort(); }

QString LoopbackHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void LoopbackHttpServer::respond(const QByteArray& path, const ScriptedResponse& response) {
    // A second call for the same path replaces the first answer.
    responses_.insert(path, response);
}

std::vector<CapturedRequest> LoopbackHttpServer::requestsTo(const QByteArray& path) const {
    std::vector<CapturedRequest> matching;
    for (const CapturedRequest& request : requests_) {
        if (request.path == path) matching.push_back(request);
    }
    return matching;
}

bool LoopbackHttpServer::waitForRequests(std::size_t count, int timeoutMs) const {
    // Counts requests to all paths since the last clear(), and returns at once when enough are
    // already recorded.
    return QTest::qWaitFor([&] { return requests_.size() >= count; }, timeoutMs);
}

// Runs on each arrival of bytes: they are added to the socket's buffer, and parsing starts afresh
// from its beginning until the headers and the whole body are there.
void LoopbackHttpServer::readFrom(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;

    CapturedRequest request;
    // Splitting at '\n' leaves a '\r' on the lines, which the trimming below removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // The query is cut off so that answers are found by path alone: "/a?x=1" has its '?' at 2 and
    // gives "/a".
    request.path =
        request.target.left(request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines without a name before the colon are skipped; a repeated header keeps its last
        // value.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without the header this is 0, and the request counts as complete once its headers end.
    const qsizetype length = request.header("content-length").toLongLong();
    // The 4 is the blank-line separator: with headers ending at 100 and a length of 20, 124 bytes
    // are needed.
    if (buffer.size() < headerEnd + 4 + length) return;  // the body is still arriving
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();

    // Recorded and announced before the answer is looked up, so a directly connected slot can
    // still script the response to this very request.
    requests_.push_back(request);
    emit requestReceived(request);
    const ScriptedResponse response = responses_.value(request.path, defaultResponse_);
    if (response.neverAnswer) return;
    if (response.delayMs <= 0) return answer(socket, response);
    // The client may hang up during the delay and the socket be deleted; the guard is then null
    // and no answer is written.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
        if (guarded) answer(guarded, response);
    });
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const ScriptedResponse& response) {
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    reply += "Content-Type: " + response.contentType + "\r\n";
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (auto it = response.extraHeaders.begin(); it != response.extraHeaders.end(); ++it) {
        reply += it.key() + ": " + it.value() + "\r\n";
    }
    reply += "Connection: close\r\n\r\n" + response.body;
    socket->write(reply);
    // Closes only after the bytes still waiting have been written, so the reply is not cut short.
    socket->disconnectFromHost();
}

ScopedEnvironment::ScopedEnvironment(const char* name, const QString& value)
    : name_(name), previous_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
    // The old value is already saved by the initializers above; `name_` keeps only the pointer, so
    // the string must outlive this object.
    qputenv(name_, value.toUtf8());
}

ScopedEnvironment::~ScopedEnvironment() {
    // qgetenv gives an empty array for both an unset and an empty variable, so the flag decides
    // between restoring and removing.
    if (wasSet_) {
        qputenv(name_, previous_);
    } else {
        qunsetenv(name_);
    }
}
