// A real later launch of the `gridwren` program, on the offscreen platform, with its
// single-instance endpoint in a private runtime folder of the test's choosing and settings of its
// own, so that it meets exactly the endpoint the test listens on.
//
//     SingleInstance running(AppLaunch::endpointIn(runtime));
//     running.listen();
//     AppLaunch second(runtime, {"/data/a.csv"});
//     second.waitForExit(15000);   // 0: the files were handed over
#pragma once

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <optional>

class AppLaunch {
public:
    // Starts `gridwren ARGUMENTS…` with `runtimeFolder` (created with mode 0700) as its runtime folder.
    AppLaunch(const std::filesystem::path& runtimeFolder, const QStringList& arguments);
    // Kills the program if it still runs.
    ~AppLaunch();

    // The endpoint a launch started with `runtimeFolder` hands its files to.
    static QString endpointIn(const std::filesystem::path& runtimeFolder);
    // The exit status once the program has ended, while the caller's event loop keeps running;
    // empty when it still runs after `timeoutMs`.
    std::optional<int> waitForExit(int timeoutMs);
    // The program's process id.
    qint64 processId() const { return process_.processId(); }
    // Whether the program is still running.
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }

private:
    QProcess process_;  // the launched program
};
