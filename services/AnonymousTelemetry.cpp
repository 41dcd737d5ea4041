// The telemetry switch and its persistence; the network sending comes with the event endpoint.
#include "services/AnonymousTelemetry.h"

#include <QCoreApplication>
#include <QSettings>

AnonymousTelemetry::AnonymousTelemetry(QObject* parent) : QObject(parent) {
    enabled_ = QSettings().value(QString::fromLatin1(enabledSettingKey), true).toBool();
}

AnonymousTelemetry& AnonymousTelemetry::shared() {
    static AnonymousTelemetry* instance = new AnonymousTelemetry(QCoreApplication::instance());
    return *instance;
}

void AnonymousTelemetry::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    QSettings().setValue(QString::fromLatin1(enabledSettingKey), enabled);
    emit isEnabledChanged(enabled);
}

void AnonymousTelemetry::track(const Event& event) {
    if (!enabled_) return;
    Q_UNUSED(event);
}
