// AnonymousTelemetry: the switchable usage events (launch, file opened). One shared instance; its
// on/off setting persists in the user's settings and drives the application menu's check mark.
// Sending is not wired up yet: track() only checks the setting.
#pragma once

#include <QObject>
#include <QString>

class AnonymousTelemetry : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
public:
    static constexpr const char* enabledSettingKey = "com.gridwren.direct.telemetryEnabled";

    // One usage event: its wire name and, for opened files, the format text.
    struct Event {
        QString name;    // "launch" or "file_opened"
        QString format;  // "csv", "tsv", "jsonl", "json"; empty for launch

        static Event launch() { return {QStringLiteral("launch"), QString()}; }
        static Event fileOpened(const QString& format) { return {QStringLiteral("file_opened"), format}; }
    };

    // The process-wide instance, created on first use (after QApplication).
    static AnonymousTelemetry& shared();

    // Whether events are sent: the stored setting, true when none is stored.
    bool isEnabled() const { return enabled_; }
    // Stores the setting at once and notifies observers when it changes.
    void setEnabled(bool enabled);

    // Returns at once; sends `event` in the background when enabled.
    void track(const Event& event);

signals:
    void isEnabledChanged(bool enabled);

private:
    explicit AnonymousTelemetry(QObject* parent);

    bool enabled_ = true;  // mirror of the stored setting
};
