// Entry point of the widget tests: one QApplication on the offscreen platform for all tests.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "ui/Localization.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Gridwren"));
    QApplication::setApplicationName(QStringLiteral("GridwrenTests"));
    Localization::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
