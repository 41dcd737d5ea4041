// Entry point of the widget tests: one QApplication on the offscreen platform for all tests.
#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

#include "services/AnonymousTelemetry.h"
#include "ui/Localization.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    // The services talk to a closed port on this machine unless a test points them at its own
    // server, so no test ever reaches a host outside.
    qputenv("GRIDWREN_SERVICE_BASE_URL", "http://127.0.0.1:9");
    qunsetenv("GRIDWREN_SUPPORT_EMAIL");
    qunsetenv("GRIDWREN_MORE_TOOLS");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Gridwren"));
    QApplication::setApplicationName(QStringLiteral("GridwrenTests"));
    Localization::install();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Usage events still on their way (to the closed port above) end before the network layer
    // goes, so that its threads leave nothing behind for the leak checker.
    const bool settled = QTest::qWaitFor([] { return AnonymousTelemetry::shared().eventsInFlight() == 0; }, 5000);
    if (!settled) std::fprintf(stderr, "usage events were still in flight when the tests ended\n");
    return result;
}
