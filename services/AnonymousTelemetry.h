// AnonymousTelemetry: the switchable usage events: the program was launched, a file of a given
// format was opened. An event carries only the program's name and version, the event name, the
// operating system's family and, for opened files, the format: nothing that identifies the user,
// the machine or the file. One shared instance; its on/off setting persists in the user's
// settings and drives the application menu's check mark.
//
// Sending is fire and forget: track() returns at once, the request runs on the network layer's
// own thread with a 5 s time-out, and its answer or failure is ignored. Nothing is queued,
// retried or stored.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QNetworkAccessManager;
class QSettings;

class AnonymousTelemetry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
public:
    static constexpr const char* enabledSettingKey = "com.gridwren.direct.telemetryEnabled";
    static constexpr int sendTimeoutMs = 5000;

    // One usage event: its wire name and, for opened files, the format text.
    struct Event {
        QString name;    // "launch" or "file_opened"
        QString format;  // "csv", "tsv", "jsonl", "json"; empty for launch

        static Event launch() { return {QStringLiteral("launch"), QString()}; }
        static Event fileOpened(const QString& format) { return {QStringLiteral("file_opened"), format}; }
    };

    // The process-wide instance, created on first use (after QApplication), on the user's settings.
    static AnonymousTelemetry& shared();

    // An instance over `settings` (tests use their own).
    explicit AnonymousTelemetry(std::shared_ptr<QSettings> settings, QObject* parent = nullptr);
    // Aborts the events still in flight, so that their requests end with the session.
    ~AnonymousTelemetry() override;

    // Whether events are sent: the stored setting, true when none is stored.
    bool isEnabled() const { return enabled_; }
    // Stores the setting at once and notifies observers when it changes.
    void setEnabled(bool enabled);

    // Returns at once; sends `event` in the background when enabled.
    void track(const Event& event);
    // Events sent whose request has not ended yet.
    int eventsInFlight() const;

    // The request body of `event`: "app", "version", "event", "os", and "format" only for an
    // opened file of one of the four known formats.
    static QByteArray body(const Event& event);

signals:
    void isEnabledChanged(bool enabled);

private:
    std::shared_ptr<QSettings> settings_;       // where the switch is kept
    QNetworkAccessManager* session_ = nullptr;  // owned; no cookies, no cache
    bool enabled_ = true;                       // mirror of the stored setting
};
