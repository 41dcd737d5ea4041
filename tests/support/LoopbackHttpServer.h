// LoopbackHttpServer: a small real HTTP/1.1 server on 127.0.0.1 for network tests. It records
// every request (method, path, headers, body) and answers with a scripted response per path:
// a status and body, optionally after a delay, or never (the request hangs until the server
// goes away). It runs on the thread that creates it, so tests spin the event loop while waiting.
//
//     LoopbackHttpServer server;
//     server.respond("/api/feedback", {.status = 201});
//     ScopedEnvironment base("GRIDWREN_SERVICE_BASE_URL", server.baseUrl());
//     … send …
//     ASSERT_TRUE(server.waitForRequests(1));
//     EXPECT_EQ(server.requests()[0].header("content-type"), "application/json");
#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <vector>

class QTcpServer;
class QTcpSocket;

struct CapturedRequest {
    QByteArray method;                     // "POST"
    QByteArray path;                       // "/api/event", without the query
    QByteArray target;                     // the request line's target, query included
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
};

struct ScriptedResponse {
    int status = 200;
    QByteArray body = {};  // sent as it is
    QByteArray contentType = "application/json";
    QMap<QByteArray, QByteArray> extraHeaders = {};  // e.g. "Location", "Set-Cookie"
    int delayMs = 0;                                 // wait this long before answering
    bool neverAnswer = false;                        // keep the request hanging
};

class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer() override;

    quint16 port() const;
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;

    // The answer for requests to `path`; other paths get the default (200, empty body).
    void respond(const QByteArray& path, const ScriptedResponse& response);
    void respondByDefault(const ScriptedResponse& response) { defaultResponse_ = response; }

    // Every request received so far, in arrival order.
    const std::vector<CapturedRequest>& requests() const { return requests_; }
    // The requests to `path`.
    std::vector<CapturedRequest> requestsTo(const QByteArray& path) const;
    // Spins the event loop until at least `count` requests have arrived; false after `timeoutMs`.
    bool waitForRequests(std::size_t count, int timeoutMs = 5000) const;
    void clear() { requests_.clear(); }

signals:
    void requestReceived(const CapturedRequest& request);

private:
    void readFrom(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ScriptedResponse& response);

    QTcpServer* server_ = nullptr;                   // listening on 127.0.0.1
    QHash<QTcpSocket*, QByteArray> pending_;         // bytes of a request not yet complete
    QHash<QByteArray, ScriptedResponse> responses_;  // per path
    ScriptedResponse defaultResponse_;               // for other paths
    std::vector<CapturedRequest> requests_;          // in arrival order
};

// Sets an environment variable for the lifetime of the object and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;     // the variable
    QByteArray previous_;  // its value before
    bool wasSet_ = false;  // whether it had one
};
