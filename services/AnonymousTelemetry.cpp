// The telemetry switch, the event body and its fire-and-forget request.
#include "services/AnonymousTelemetry.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <map>
#include <string>

#include "engine/formats/json/JsonWriter.h"
#include "services/ServiceNetwork.h"
#include "services/ServiceSettings.h"
#include "services/SystemFacts.h"

// Built on the first call with the application object as its QObject parent, which deletes it at
// shutdown. Call it only while that object exists: the static pointer is not renewed afterwards.
AnonymousTelemetry& AnonymousTelemetry::shared() {
    static AnonymousTelemetry* instance =
        new AnonymousTelemetry(std::make_shared<QSettings>(), QCoreApplication::instance());
    return *instance;
}

AnonymousTelemetry::AnonymousTelemetry(std::shared_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), session_(ServiceNetwork::createSession(this)) {
    // A setting that was never stored counts as on.
    enabled_ = settings_->value(QString::fromLatin1(enabledSettingKey), true).toBool();
}

AnonymousTelemetry::~AnonymousTelemetry() {
    // Replies are children of the session that posted them, so this search finds the ones still
    // running without a separate list.
    for (QNetworkReply* reply : session_->findChildren<QNetworkReply*>()) reply->abort();
}

// A finished reply still counts until the event loop carries out its deleteLater, so the number
// can lag slightly behind the network.
int AnonymousTelemetry::eventsInFlight() const {
    return static_cast<int>(session_->findChildren<QNetworkReply*>().size());
}

void AnonymousTelemetry::setEnabled(bool enabled) {
    // Setting the current value again neither writes the settings nor emits the signal.
    if (enabled == enabled_) return;
    enabled_ = enabled;
    settings_->setValue(QString::fromLatin1(enabledSettingKey), enabled);
    // Writes the choice out now instead of at QSettings' next periodic sync.
    settings_->sync();
    emit isEnabledChanged(enabled);
}

QByteArray AnonymousTelemetry::body(const Event& event) {
    const QString version = SystemFacts::shortVersion();
    std::map<std::string, std::string> members{
        {"app", "gridwren"},
        {"version", version.isEmpty() ? std::string("1.0.0") : version.toStdString()},
        {"event", event.name.toStdString()},
        {"os", SystemFacts::osFamily().toStdString()},
    };
    const QString format = event.format.toLower();
    // Only these four names can be sent: "CSV" goes out as "csv", while "xlsx" leaves the member
    // out entirely.
    const bool knownFormat = format == QStringLiteral("csv") || format == QStringLiteral("tsv") ||
                             format == QStringLiteral("jsonl") || format == QStringLiteral("json");
    if (event.name == QStringLiteral("file_opened") && knownFormat) members["format"] = format.toStdString();
    return QByteArray::fromStdString(JsonWriter::writeStringObject(members, JsonWriter::Style::compact));
}

void AnonymousTelemetry::track(const Event& event) {
    // Events tracked while the switch is off are dropped, not queued for later.
    if (!enabled_) return;
    const ServiceAddress endpoint = ServiceSettings::endpoint(QStringLiteral("/api/event"));
    if (!endpoint.isUsable()) return;  // refused settings send nothing (and were reported once)
    QNetworkRequest request = ServiceNetwork::request(endpoint.url, sendTimeoutMs);
    request.setRawHeader("Content-Type", "application/json");
    QNetworkReply* reply = session_->post(request, body(event));
    // The answer and any failure are ignored; the reply only has to be released.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}
