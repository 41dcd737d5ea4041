// ServiceSettings: where the services talk to and which links they may open. The service base
// address and the support address are deployment settings: a compile-time default (CMake, see
// resources/ServiceDefaults.h.in), overridden by the environment variable of the same name.
//
// A service address is accepted only as https://, or as http:// on a loopback host (tests and
// local servers); anything else is refused with a message and nothing is sent.
//
//     const ServiceAddress feedback = ServiceSettings::endpoint("/api/feedback");
//     if (!feedback.isUsable()) return fail(feedback.error);
//     manager.post(QNetworkRequest(feedback.url), body);
#pragma once

#include <QString>
#include <QUrl>

// An address of the maker's service, or why the configured one was refused.
struct ServiceAddress {
    QUrl url;       // valid when error is empty
    QString error;  // the reason the configured base was refused; empty when usable

    bool isUsable() const { return error.isEmpty(); }
};

namespace ServiceSettings {

inline constexpr const char* baseURLVariable = "GRIDWREN_SERVICE_BASE_URL";
inline constexpr const char* supportEmailVariable = "GRIDWREN_SUPPORT_EMAIL";
inline constexpr const char* moreToolsVariable = "GRIDWREN_MORE_TOOLS";

// The configured service base followed by `path` ("/api/feedback", "/appcast.json").
ServiceAddress endpoint(const QString& path);

// The support mail address: the environment's when it is a plain address, otherwise the default.
QString supportEmail();

// Whether `url` is https://, or http:// on a loopback host. Links from remote or configured
// sources (the release feed's download link, the more-tools list) are opened only then.
bool isTrustedWebAddress(const QUrl& url);

// Whether `host` names this machine's loopback interface ("localhost", 127.0.0.0/8, ::1).
bool isLoopbackHost(const QString& host);

// The environment's value of `variable` when set and not empty, otherwise `fallback`.
QString configuredValue(const char* variable, const char* fallback);

// Prints `message` on standard error once per process for each distinct text; used when a
// configured value is refused, so a packager notices it.
void warnOnce(const QString& message);

}  // namespace ServiceSettings
