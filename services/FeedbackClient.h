// FeedbackClient: sends a feedback body to the maker's feedback endpoint, and builds the
// pre-filled e-mail that is the fallback when the endpoint cannot be reached. Stateless; the
// feedback sheet drives it.
//
//     FeedbackClient::submit(payload, FeedbackClient::sharedSession(), this,
//                            [this](std::optional<FeedbackSubmitError> error) { finish(error); });
#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

#include "services/FeedbackCategory.h"
#include "services/FeedbackDiagnostics.h"
#include "services/FeedbackPayload.h"
#include "services/ServiceSettings.h"

class QNetworkAccessManager;
class QObject;

// Why a submission failed.
struct FeedbackSubmitError {
    QString domain;       // FeedbackClient::errorDomain for an HTTP status; else where it failed
    int code = 0;         // the HTTP status, or the network layer's error code
    QString description;  // the user-facing text

    bool operator==(const FeedbackSubmitError&) const = default;
};

namespace FeedbackClient {

inline constexpr int minimumMessageLength = 5;  // user-perceived characters, after trimming
inline constexpr int requestTimeoutMs = 10000;  // without progress
inline constexpr const char* errorDomain = "com.gridwren.feedback";

// The feedback endpoint: the service base + "/api/feedback", or why the base was refused.
ServiceAddress endpointURL();
// The support mail address (the mailto: recipient, copied to the clipboard by the sheet).
QString supportEmail();

// The number of user-perceived characters (grapheme clusters) in `text`.
int perceivedLength(const QString& text);
// Whether `message`, trimmed of white space and line breaks, has at least 5 characters.
bool isMessageValid(const QString& message);

// The session the feedback sheet sends through, created on first use.
QNetworkAccessManager& sharedSession();

// Called once with no error on a 2xx answer, otherwise with the failure.
using Completion = std::function<void(std::optional<FeedbackSubmitError> error)>;
// POSTs `payload` as JSON to the endpoint through `session`. `completion` runs on the thread of
// `context`, never before submit returns, and not at all once `context` is destroyed. The
// client does not look at the message length and never retries.
void submit(const FeedbackPayload& payload, QNetworkAccessManager& session, QObject* context, Completion completion,
            int timeoutMs = requestTimeoutMs);

// The pre-filled e-mail to the support address, or none when no valid link can be formed.
std::optional<QUrl> mailtoURL(FeedbackCategory category, const QString& message, const QString& email,
                              bool includeSystemInfo, const FeedbackDiagnostics& diagnostics);

}  // namespace FeedbackClient
