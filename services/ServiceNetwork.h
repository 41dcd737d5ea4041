// ServiceNetwork: the HTTP plumbing the three services share. Each service owns one session
// (QNetworkAccessManager) made here: it keeps no cookies and no cache, so no request carries
// anything a server could use to recognise the user again.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QObject;
class QUrl;

namespace ServiceNetwork {

// A session for one service, owned by `parent`.
QNetworkAccessManager* createSession(QObject* parent);

// A request to `url` that gives up after `timeoutMs` without progress and never follows a
// redirect (a 3xx answer is the reply).
QNetworkRequest request(const QUrl& url, int timeoutMs);

// The outcome of a finished reply: the HTTP status when the server answered, otherwise the
// network layer's description of what went wrong.
struct ReplyOutcome {
    std::optional<int> httpStatus;  // set when an HTTP response arrived
    QString transportError;         // set when none arrived
};
ReplyOutcome outcome(QNetworkReply* reply);

// Whether an HTTP status is a success (200–299).
inline bool isSuccess(int status) { return status >= 200 && status <= 299; }

}  // namespace ServiceNetwork
