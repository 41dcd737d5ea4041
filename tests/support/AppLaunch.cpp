// Real launches of the application program for the single-instance tests.
#include "support/AppLaunch.h"

#include <QTest>
#include <sys/stat.h>

#include "app/shell/SingleInstance.h"

namespace {
const QString kDisplay = QStringLiteral(":97");  // never a real display: it only names the endpoint
}

// The program inherits the test's environment with a few variables replaced, so its endpoint and
// settings depend on `runtimeFolder` and not on the user's session.
AppLaunch::AppLaunch(const std::filesystem::path& runtimeFolder, const QStringList& arguments) {
    // Creating `config` creates `runtimeFolder` as well, so the chmod below finds it.
    std::filesystem::create_directories(runtimeFolder / "config");
    ::chmod(runtimeFolder.c_str(), 0700);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtimeFolder.string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((runtimeFolder / "config").string()));
    environment.insert(QStringLiteral("DISPLAY"), kDisplay);
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("GRIDWREN_SERVICE_BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // As a desktop launcher starts it: a pipe on standard input would make the window read it.
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.start(QStringLiteral(GRIDWREN_APP_PATH), arguments);
}

AppLaunch::~AppLaunch() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    // The wait reaps the killed child before `process_` is destroyed, for at most five seconds.
    process_.waitForFinished(5000);
}

// Folder and display must be the values the constructor puts into the environment, or the test
// would listen on one endpoint while the launch looks for another.
QString AppLaunch::endpointIn(const std::filesystem::path& runtimeFolder) {
    return SingleInstance::serverNameFor(QString::fromStdString(runtimeFolder.string()), kDisplay, {});
}

std::optional<int> AppLaunch::waitForExit(int timeoutMs) {
    // qWaitFor keeps processing events, so an instance listening in the test's own process can
    // answer the launch; a blocking wait would stall both.
    if (!QTest::qWaitFor([this] { return process_.state() == QProcess::NotRunning; }, timeoutMs)) return std::nullopt;
    // A crash or a kill has no exit code of its own and is reported as -1.
    if (process_.exitStatus() != QProcess::NormalExit) return -1;
    return process_.exitCode();
}
