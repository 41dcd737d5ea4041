// Help ▸ Gridwren Help opens the guide compiled into the program; About shows name, version,
// maker, licence and a working privacy link in a window wide enough for its title.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>

#include "QtPrinters.h"
#include "Version.h"
#include "app/shell/AboutWindow.h"
#include "app/shell/GridwrenApp.h"
#include "app/shell/HelpWindow.h"
#include "app/window/AppActions.h"
#include "app/window/ContentView.h"
#include "services/PrivacyPolicySheet.h"

namespace {
// Opens the help and about windows through the same actions the menus offer, then checks their
// text, size and life span. The fixture clears the startup steps before it shows the app, and
// looks actions up in the app's main window by enumerator. Each test triggers an action and finds
// the resulting window among the main window's descendants, so a window opened without that parent
// would count as missing.
class HelpAndAboutTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.setStartupSteps({});
        app.show();
    }
    QAction* command(AppActions::Command which) { return app.window()->actions().action(which); }
    GridwrenApp app;
};

TEST_F(HelpAndAboutTest, HelpOpensTheGuideOnceAndBringsItBack) {
    command(AppActions::Command::help)->trigger();
    auto* help = app.window()->findChild<HelpWindow*>();
    ASSERT_TRUE(help);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_EQ(help->windowTitle(), "Gridwren Help");
    const QString guide = help->browser()->toPlainText();
    for (const char* section : {"Opening a file", "Searching", "The column inspector", "SQL", "Compare two files",
                                "Export", "Keyboard shortcuts", "Privacy"}) {
        EXPECT_TRUE(guide.contains(QString::fromUtf8(section))) << section;
    }
    EXPECT_TRUE(guide.contains("Ctrl+Shift+E"));
    EXPECT_GE(help->width(), 600);

    command(AppActions::Command::help)->trigger();
    EXPECT_EQ(app.window()->findChildren<HelpWindow*>().size(), 1);
    help->close();
    // Closing has to destroy the window, since a merely hidden one would still be found. The wait
    // runs the event loop, so a deferred deletion gets its turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app.window()->findChild<HelpWindow*>(); }));
}

TEST_F(HelpAndAboutTest, AboutNamesVersionMakerAndLicenceAndLinksToPrivacy) {
    command(AppActions::Command::about)->trigger();
    auto* about = app.window()->findChild<AboutWindow*>();
    ASSERT_TRUE(about);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    EXPECT_EQ(about->windowTitle(), "About Gridwren");
    QStringList texts;
    for (const QLabel* label : about->findChildren<QLabel*>()) texts << label->text();
    const QString all = texts.join('\n');
    EXPECT_TRUE(all.contains("Gridwren"));
    EXPECT_TRUE(all.contains(QStringLiteral("Version " GRIDWREN_VERSION)));
    EXPECT_TRUE(all.contains("Halvane"));
    EXPECT_TRUE(all.contains("warranty"));
    EXPECT_GE(about->width(), about->fontMetrics().horizontalAdvance(about->windowTitle()) + 150);
    for (const QLabel* label : about->findChildren<QLabel*>()) {
        // A short label must get its full preferred width. One that wants more than the window
        // offers is held to the window width less 56: in a window 500 wide, a label wanting 700
        // needs 444.
        EXPECT_GE(label->width(), std::min(label->sizeHint().width(), about->width() - 56))
            << label->text().toStdString();
    }

    auto* link = about->findChild<QLabel*>(QStringLiteral("aboutPrivacyLink"));
    ASSERT_TRUE(link);
    // Emitting the signal by hand replaces a click, which would need the position of the anchor
    // inside the label.
    emit link->linkActivated(QStringLiteral("#privacy"));
    auto* privacy = app.window()->findChild<PrivacyPolicySheet*>();
    ASSERT_TRUE(privacy);
    EXPECT_TRUE(privacy->isVisible());
    privacy->reject();
    about->accept();
}
}  // namespace
