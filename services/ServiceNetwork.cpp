// Sessions without cookies, requests with time-outs, and reading a reply's outcome.
#include "services/ServiceNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace ServiceNetwork {
namespace {
// A cookie jar that stores nothing, so no cookie set by a server is ever sent back.
class NoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
};
}  // namespace

QNetworkAccessManager* createSession(QObject* parent) {
    auto* session = new QNetworkAccessManager(parent);
    session->setCookieJar(new NoCookies(session));
    session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    return session;
}

QNetworkRequest request(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

ReplyOutcome outcome(QNetworkReply* reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) return {status.toInt(), QString()};
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // A transfer time-out aborts the reply; name it for what it is.
        return {std::nullopt, QStringLiteral("The request timed out.")};
    }
    if (reply->error() != QNetworkReply::NoError) return {std::nullopt, reply->errorString()};
    return {std::nullopt, QStringLiteral("The server's response was not an HTTP response.")};
}

}  // namespace ServiceNetwork
