// Entry point of the widget tests: one QApplication on the offscreen platform for all tests.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
