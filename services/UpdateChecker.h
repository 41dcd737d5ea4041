// UpdateChecker: tells the user when a newer version is published. It reads the release feed
// (service base + "/appcast.json"), compares it with this build and, when the feed is newer,
// shows an alert whose main button opens the download link in the browser. Nothing is
// downloaded or installed by the program.
//
// Two entry points, both called by the shell: a silent check at start-up, at most once per
// 86,400 s (the time of the last successful fetch is kept in the settings), which speaks only
// when an update exists; and the manual "Check for Updates…", which always reports. One check
// runs at a time: a request while one runs is absorbed by it. Everything runs on the GUI thread.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "services/AppcastRelease.h"
#include "services/ServiceSettings.h"

class QNetworkAccessManager;
class QSettings;

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr const char* lastCheckSettingKey = "com.gridwren.direct.lastUpdateCheck";
    static constexpr double silentCheckIntervalSeconds = 86400;

    // What the checker depends on; tests inject their own clock, settings and running version.
    struct Environment {
        std::function<double()> now;          // seconds since 1970-01-01 UTC
        std::shared_ptr<QSettings> settings;  // keeps the last-check time
        QString currentVersion;               // the running short version
        int currentBuild = 1;                 // the running build number
        int fetchTimeoutMs = 8000;            // the feed request gives up after this long without progress

        // The system clock, the user's settings and this build's version.
        static Environment standard();
    };

    // The process-wide instance, created on first use (after QApplication).
    static UpdateChecker& shared();

    explicit UpdateChecker(Environment environment, QObject* parent = nullptr);
    ~UpdateChecker() override;

    // Whether a check runs; it ends when its alert is dismissed.
    bool isChecking() const { return isChecking_; }
    // The release feed's address, or why the configured base was refused.
    static ServiceAddress appcastURL();

    // Returns at once; starts a silent check when none succeeded in the last 86,400 s.
    void checkSilentlyIfNeeded();
    // Returns at once; starts a check whose outcome is always shown.
    void checkForUpdatesManually();

    // The alert on screen, or null.
    QMessageBox* alert() const { return alert_; }

signals:
    void alertPresented(QMessageBox* alert);
    void checkFinished();  // isChecking went back to false

private:
    void performCheck(bool userInitiated);
    void fetchAppcast(std::function<void(std::optional<AppcastRelease>)> done);
    void decide(const AppcastRelease& release, bool userInitiated);
    void presentUpdateAvailableAlert(const AppcastRelease& release);
    void presentUpToDateAlert();
    void presentErrorAlert(const QString& informativeText);
    // Shows an alert; `onAccept` runs when its first button is chosen. The check ends when the
    // alert closes.
    void presentAlert(bool warning, const QString& title, const QString& text, const QString& acceptTitle,
                      const QString& rejectTitle, std::function<void()> onAccept);
    void finishCheck();

    Environment environment_;
    QNetworkAccessManager* session_ = nullptr;  // owned; no cookies, no cache
    bool isChecking_ = false;                   // a check is running
    QPointer<QMessageBox> alert_;               // the alert on screen
};
