// Points the user's settings at a folder of the test's own while it lives: tests run in parallel
// processes, and every file any of them opens goes to the recent files and the stored views.
#pragma once

#include <QSettings>
#include <QStandardPaths>
#include <filesystem>

class IsolatedSettings {
public:
    explicit IsolatedSettings(const std::filesystem::path& folder)
        : previous_(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.string()));
    }
    ~IsolatedSettings() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, previous_); }
    IsolatedSettings(const IsolatedSettings&) = delete;
    IsolatedSettings& operator=(const IsolatedSettings&) = delete;

private:
    QString previous_;  // the test mode's settings folder
};
