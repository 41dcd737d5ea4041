// GridwrenApp: the application shell. It creates the one main window (ContentView) with its
// menus, runs the start-up task when the window is first shown (launch usage event, then the
// silent update check), and turns files handed to the application (command line, a second
// launch, the system's file-open event) into "com.gridwren.openURL" notifications.
//
//     GridwrenApp app;
//     app.show();
//     app.openURLs(GridwrenApp::urlsFromArguments(arguments, QDir::currentPath()));
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class AnonymousTelemetry;
class ContentView;
class SingleInstance;

class GridwrenApp : public QObject {
    Q_OBJECT
public:
    // The two steps of the start-up task, in the order they run.
    struct StartupSteps {
        std::function<void()> recordLaunch;     // the launch usage event
        std::function<void()> checkForUpdates;  // the silent, at most daily update check
    };

    explicit GridwrenApp(QObject* parent = nullptr);
    ~GridwrenApp() override;

    ContentView* window() const { return window_.get(); }
    // The shared telemetry instance the usage-statistics toggle is bound to.
    AnonymousTelemetry& telemetry() const { return telemetry_; }
    // Replaces the start-up steps (tests); call before the window is first shown.
    void setStartupSteps(StartupSteps steps) { startupSteps_ = std::move(steps); }

    void show();
    // Posts "com.gridwren.openURL" with each URL, in order.
    void openURLs(const QList<QUrl>& urls);
    // Opens the files that later launches hand to `instance`, and brings the window forward.
    void receiveFilesFrom(SingleInstance& instance);
    // Restores the window when minimized, raises it and asks for it to be activated.
    void bringWindowForward();
    // File URLs for command-line arguments (paths or file: URLs), relative to `workingDirectory`;
    // "-" (standard input) is left out.
    static QList<QUrl> urlsFromArguments(const QStringList& arguments, const QString& workingDirectory);
    // Whether the window opens on standard input: an argument "-", or no arguments with a pipe
    // or a redirected file on `inputDescriptor`. A terminal, /dev/null (a launch from the desktop)
    // or a closed descriptor is no input.
    static bool readsStandardInput(const QStringList& arguments, int inputDescriptor);

protected:
    // Receives the system's file-open events (macOS Finder and Dock).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runStartupTask();

    AnonymousTelemetry& telemetry_;        // AnonymousTelemetry::shared()
    std::unique_ptr<ContentView> window_;  // the one main window
    StartupSteps startupSteps_;            // launch event, then update check
};
