// UpdateChecker: compares this build with the published release feed, silently at most once a
// day at start-up and on demand from the application menu. One shared instance on the GUI thread.
// The feed request is not wired up yet: both checks return at once and do nothing.
#pragma once

#include <QObject>

class UpdateChecker : public QObject {
    Q_OBJECT
public:
    static constexpr const char* lastCheckSettingKey = "com.gridwren.direct.lastUpdateCheck";

    // The process-wide instance, created on first use (after QApplication).
    static UpdateChecker& shared();

    bool isChecking() const { return isChecking_; }

    // Returns at once; may start a background check when the last one is a day old.
    void checkSilentlyIfNeeded();
    // Returns at once; starts a check whose outcome is shown to the user.
    void checkForUpdatesManually();

private:
    explicit UpdateChecker(QObject* parent);

    bool isChecking_ = false;  // a check is running
};
