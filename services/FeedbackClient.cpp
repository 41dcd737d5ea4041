// The feedback request, its outcome, and the mailto: fallback.
#include "services/FeedbackClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QUrlQuery>

#include "services/ServiceNetwork.h"

namespace FeedbackClient {

// Posts a feedback payload to the service endpoint and reports the outcome through a callback, and
// builds the mailto: link that carries the user's text by e-mail instead. The endpoint is looked
// up on each submit, so a refused address surfaces there and takes the same callback as a network
// or HTTP failure. The one thing kept between calls is the shared network session.
ServiceAddress endpointURL() { return ServiceSettings::endpoint(QStringLiteral("/api/feedback")); }

QString supportEmail() { return ServiceSettings::supportEmail(); }

int perceivedLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary() gives the end of each cluster and -1 after the last, so an "e" followed by
    // a combining accent counts once and empty text gives 0.
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

bool isMessageValid(const QString& message) { return perceivedLength(message.trimmed()) >= minimumMessageLength; }

QNetworkAccessManager& sharedSession() {
    static QPointer<QNetworkAccessManager> session;
    // The QPointer turns null when the session is destroyed, so a later call creates a new one
    // instead of returning a dangling reference.
    if (!session) session = ServiceNetwork::createSession(QCoreApplication::instance());
    return *session;
}

void submit(const FeedbackPayload& payload, QNetworkAccessManager& session, QObject* context, Completion completion,
            int timeoutMs) {
    const ServiceAddress endpoint = endpointURL();
    // The refusal goes through a zero timer so that the completion still runs after submit
    // returns, and is dropped if `context` dies first.
    if (!endpoint.isUsable()) {
        // Nothing is sent to an address the settings refused.
        QTimer::singleShot(0, context, [completion, error = endpoint.error] {
            completion(FeedbackSubmitError{QStringLiteral("com.gridwren.settings"), 0, error});
        });
        return;
    }
    QNetworkRequest request = ServiceNetwork::request(endpoint.url, timeoutMs);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = session.post(request, payload.encoded());
    // The reply is its own receiver here, so it is freed even when `context` is gone. deleteLater
    // waits for the event loop, which leaves the reply readable in the handler below.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, completion] {
        const ServiceNetwork::ReplyOutcome outcome = ServiceNetwork::outcome(reply);
        if (!outcome.httpStatus) {
            completion(FeedbackSubmitError{QStringLiteral("QNetworkReply"), static_cast<int>(reply->error()),
                                           outcome.transportError});
        } else if (ServiceNetwork::isSuccess(*outcome.httpStatus)) {
            completion(std::nullopt);
        } else {
            const int status = *outcome.httpStatus;
            completion(FeedbackSubmitError{QString::fromLatin1(errorDomain), status,
                                           QStringLiteral("Server returned HTTP %1.").arg(status)});
        }
    });
}

std::optional<QUrl> mailtoURL(FeedbackCategory category, const QString& message, const QString& email,
                              bool includeSystemInfo, const FeedbackDiagnostics& diagnostics) {
    QStringList lines;
    const QString trimmedMessage = message.trimmed();
    const QString trimmedEmail = email.trimmed();
    // The empty entry becomes a blank line between the message and what follows once the lines are
    // joined.
    if (!trimmedMessage.isEmpty()) lines << trimmedMessage << QString();
    if (!trimmedEmail.isEmpty()) lines << QStringLiteral("Reply-To: ") + trimmedEmail;
    if (includeSystemInfo) {
        lines << QStringLiteral("---") << QStringLiteral("App: Gridwren ") + diagnostics.appVersion
              << QStringLiteral("OS: ") + diagnostics.osVersion << QStringLiteral("Arch: ") + diagnostics.arch;
    }

    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportEmail());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("[Gridwren] ") + textValue(category));
    query.addQueryItem(QStringLiteral("body"), lines.join(u'\n'));
    url.setQuery(query);
    if (!url.isValid()) return std::nullopt;
    return url;
}

}  // namespace FeedbackClient
