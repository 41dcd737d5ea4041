// The application shell: menu titles, order, separators and shortcuts; the commands they post;
// the usage-statistics toggle; the start-up task; and the ways files reach the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileOpenEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QToolBar>
#include <QTest>
#include <thread>

#include "QtPrinters.h"
#include "app/window/ContentView.h"
#include "app/shell/GridwrenApp.h"
#include "ui/Localization.h"
#include "ui/NotificationCenter.h"
#include "ui/PlatformTexts.h"
#include "app/shell/SingleInstance.h"
#include "services/AnonymousTelemetry.h"
#include "support/TempDir.h"

namespace {
// Every notification posted while it lives, with its object.
class NotificationRecorder {
public:
    // Each observer captures this and is bound to receiver_, so recording ends when the recorder
    // is destroyed. The QObject member also makes the class uncopyable, which keeps the captured
    // pointer valid.
    explicit NotificationRecorder(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const QString text = QString::fromLatin1(name);
            NotificationCenter::defaultCenter().observe(text, &receiver_, [this, text](const QVariant& object) {
                posted.push_back({text, object});
            });
        }
    }
    // Declared before receiver_ and so destroyed after it: the observers lose their receiver while
    // the vector they append to still exists.
    std::vector<std::pair<QString, QVariant>> posted;

private:
    QObject receiver_;
};

// "title|shortcut" per item, "-" per separator.
QStringList describe(const QMenu* menu) {
    // An item without a shortcut keeps its bar, as in "Open Recent|". PortableText spells the keys
    // the same way on every platform, so the expected strings need no variants.
    QStringList items;
    for (const QAction* action : menu->actions()) {
        items << (action->isSeparator()
                      ? QStringLiteral("-")
                      : action->text() + "|" + action->shortcut().toString(QKeySequence::PortableText));
    }
    return items;
}

// Matches the exact title and gives null when no menu has it. describe and itemTitled dereference
// the result, so callers must pass a title that is on the bar.
QMenu* menuTitled(QMenuBar* bar, const QString& title) {
    for (QAction* action : bar->actions()) {
        if (action->text() == title) return action->menu();
    }
    return nullptr;
}

// The first action with exactly this text, or null. Submenus are not searched, only the menu's own
// items.
QAction* itemTitled(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->text() == title) return action;
    }
    return nullptr;
}

TEST(AppShell, MenusHaveTheirTitlesOrderSeparatorsAndShortcuts) {
    GridwrenApp app;
    QMenuBar* bar = app.window()->menuBar();
    QStringList titles;
    for (const QAction* action : bar->actions()) titles << action->text();
    // The name serves twice: as the title of the first menu and inside item texts such as "About"
    // and "Quit".
    const QString appName = Localization::text("app.name");
    EXPECT_EQ(titles, (QStringList{appName, "File", "View", "Data", "Help"}));

    EXPECT_EQ(describe(menuTitled(bar, appName)),
              (QStringList{"About " + appName + "|", "Check for Updates…|", PlatformTexts::moreToolsMenuTitle() + "|",
                           "-", "Share Anonymous Usage Stats|", "Privacy…|", "-", "Quit " + appName + "|Ctrl+Q"}));
    EXPECT_EQ(describe(menuTitled(bar, "File")),
              (QStringList{Localization::text("welcome.open_file") + "|Ctrl+O", "Open Recent|",
                           Localization::text("welcome.load_sample") + "|Ctrl+Shift+L", "-",
                           Localization::text("menu.reopen_with") + "|"}));
    EXPECT_EQ(describe(menuTitled(bar, "View")), (QStringList{Localization::text("menu.reset_view") + "|"}));
    EXPECT_EQ(describe(menuTitled(bar, "Data")),
              (QStringList{Localization::text("toolbar.search_placeholder") + "|Ctrl+F",
                           Localization::text("toolbar.inspector") + "|Ctrl+I", "-",
                           Localization::text("toolbar.sql") + "|Ctrl+Shift+E",
                           Localization::text("toolbar.diff") + "|Ctrl+Shift+D",
                           Localization::text("toolbar.export") + "|Ctrl+Shift+S"}));
    EXPECT_EQ(describe(menuTitled(bar, "Help")),
              (QStringList{appName + " Help|", "-", "Send Feedback / Report Bug…|"}));
}

TEST(AppShell, MenuCommandsPostTheirNotificationsWithoutAnObject) {
    GridwrenApp app;
    QMenuBar* bar = app.window()->menuBar();
    // SQL, export and the inspector work on a dataset; the menu and the toolbar show one action
    // per command, disabled together until a file is loaded.
    const QString datasetCommands[] = {Localization::text("toolbar.sql"), Localization::text("toolbar.export"),
                                       Localization::text("toolbar.inspector")};
    // This has to run before openURLs, while the window has no dataset; after the load the same
    // actions are expected to be enabled.
    for (const QString& title : datasetCommands) EXPECT_FALSE(itemTitled(menuTitled(bar, "Data"), title)->isEnabled());
    TempDir dir;
    app.openURLs({QUrl::fromLocalFile(QString::fromStdString(dir.write("a.csv", "a\n1\n")))});
    // Both conditions matter: being idle does not show that a file was loaded, and a dataset may
    // be there while work on it is still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window()->state().dataset && app.window()->isIdle(); }));
    const std::tuple<QString, QString, const char*> commands[] = {
        {"File", Localization::text("welcome.load_sample"), NotificationCenter::loadSample},
        {"View", Localization::text("menu.reset_view"), NotificationCenter::resetView},
        {"Data", Localization::text("toolbar.search_placeholder"), NotificationCenter::focusSearch},
        {"Data", Localization::text("toolbar.inspector"), NotificationCenter::toggleInspector},
        {"Data", Localization::text("toolbar.sql"), NotificationCenter::openSQL},
        {"Data", Localization::text("toolbar.diff"), NotificationCenter::openDiff},
        {"Data", Localization::text("toolbar.export"), NotificationCenter::openExport},
        {"Help", "Send Feedback / Report Bug…", NotificationCenter::openFeedback},
        {Localization::text("app.name"), PlatformTexts::moreToolsMenuTitle(), NotificationCenter::openMoreTools},
    };
    for (const auto& [menu, item, name] : commands) {
        // A new recorder per command counts only that command's posts, so the size of exactly 1
        // below also catches a command that posts twice.
        NotificationRecorder recorder({name});
        QAction* action = itemTitled(menuTitled(bar, menu), item);
        ASSERT_TRUE(action) << item.toStdString();
        EXPECT_TRUE(action->isEnabled());
        // No wait is needed after this: a post made on the GUI thread reaches its observers before
        // it returns, as the NotificationCenter test at the end checks.
        action->trigger();
        ASSERT_EQ(recorder.posted.size(), 1u) << name;
        // An invalid QVariant is how an observer sees a post that carried no object.
        EXPECT_FALSE(recorder.posted.front().second.isValid());
    }
    // Closes any dialog that the triggered commands opened under the window before the app goes
    // out of scope.
    for (QDialog* sheet : app.window()->findChildren<QDialog*>()) sheet->reject();
}

TEST(AppShell, UsageStatsToggleFollowsAndStoresTheTelemetrySetting) {
    AnonymousTelemetry& telemetry = AnonymousTelemetry::shared();
    // The telemetry object is shared by the whole process, so its setting is kept here and put
    // back at the end for the tests that follow.
    const bool original = telemetry.isEnabled();
    GridwrenApp app;
    EXPECT_EQ(&app.telemetry(), &telemetry);
    auto* toggle = app.window()->findChild<QAction*>(QStringLiteral("usageStatsToggle"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isCheckable());
    // Two flips cover both directions whatever the starting value: from on, the setting goes off
    // and then on again, so the loop ends where it began.
    for (int flip = 0; flip < 2; ++flip) {
        const bool before = telemetry.isEnabled();
        EXPECT_EQ(toggle->isChecked(), before);
        toggle->trigger();
        EXPECT_EQ(telemetry.isEnabled(), !before);
        EXPECT_EQ(toggle->isChecked(), !before);
        // Read back through a separate QSettings object, which shows that the value was stored and
        // not just held in memory.
        EXPECT_EQ(QSettings().value(AnonymousTelemetry::enabledSettingKey).toBool(), !before);
    }
    // The opposite direction to the loop: the setting changes in code, and the action has to
    // follow without being triggered.
    telemetry.setEnabled(!original);
    EXPECT_EQ(toggle->isChecked(), !original);  // the check mark follows changes made elsewhere
    telemetry.setEnabled(original);
}

TEST(AppShell, StartupTaskRecordsTheLaunchThenChecksForUpdatesOnce) {
    GridwrenApp app;
    QStringList steps;
    // The steps are replaced before the first show, because showing the app is what sets them off.
    // The check after this proves that installing them runs nothing.
    app.setStartupSteps({[&] { steps << "launch"; }, [&] { steps << "update check"; }});
    EXPECT_TRUE(steps.isEmpty());
    app.show();
    // qWaitFor runs the event loop, so the test holds whether the steps run inside show or later
    // from the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 2; }));
    EXPECT_EQ(steps, (QStringList{"launch", "update check"}));
    // Hiding and showing again must not repeat the steps. The 50 ms of event processing gives a
    // wrongly scheduled second run time to add to the list.
    app.window()->hide();
    app.show();
    QTest::qWait(50);
    EXPECT_EQ(steps.size(), 2);
}

TEST(AppShell, FileOpenEventsAndArgumentsBecomeOpenURLNotifications) {
    GridwrenApp app;
    NotificationRecorder recorder({NotificationCenter::openURL});
    QFileOpenEvent event(QUrl::fromLocalFile(QStringLiteral("/data/a.csv")));
    // sendEvent delivers synchronously, so this URL is recorded ahead of the three from the
    // arguments and the expected order is fixed.
    QCoreApplication::sendEvent(qApp, &event);
    app.openURLs(GridwrenApp::urlsFromArguments({"b.tsv", "/abs/c.json", "file:///x/d.jsonl"}, "/work/dir"));
    QStringList urls;
    for (const auto& [name, object] : recorder.posted) {
        // toUrl would also convert a plain string, so the type is checked first: observers must
        // receive a real QUrl.
        EXPECT_EQ(object.metaType(), QMetaType::fromType<QUrl>());
        urls << object.toUrl().toString();
    }
    EXPECT_EQ(urls,
              (QStringList{"file:///data/a.csv", "file:///work/dir/b.tsv", "file:///abs/c.json", "file:///x/d.jsonl"}));
    // Lets any work that the posts started in the window end before the app is destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window()->isIdle(); }));
}

TEST(AppShell, MenusAndToolbarShowTheSameActions) {
    GridwrenApp app;
    QMenuBar* bar = app.window()->menuBar();
    auto* toolbar = app.window()->findChild<QToolBar*>(QStringLiteral("mainToolbar"));
    ASSERT_TRUE(toolbar);
    const std::pair<QString, QString> shared[] = {{"File", Localization::text("welcome.open_file")},
                                                  {"File", Localization::text("welcome.load_sample")},
                                                  {"Data", Localization::text("toolbar.sql")},
                                                  {"Data", Localization::text("toolbar.diff")},
                                                  {"Data", Localization::text("toolbar.export")},
                                                  {"Data", Localization::text("toolbar.inspector")},
                                                  {"Help", "Send Feedback / Report Bug…"}};
    for (const auto& [menu, title] : shared) {
        QAction* item = itemTitled(menuTitled(bar, menu), title);
        ASSERT_TRUE(item) << title.toStdString();
        // contains compares pointers, so a second action with the same title would fail. Sharing
        // one object is what keeps the enabled state equal in both places.
        EXPECT_TRUE(toolbar->actions().contains(item)) << title.toStdString();
    }
}

TEST(AppShell, SecondLaunchForwardsItsFilesToTheRunningInstance) {
    TempDir dir;
    // A name inside the temporary directory keeps this test apart from a running application and
    // from other test runs.
    const QString name = QString::fromStdString((dir.path() / "instance").string());
    // The space and the line break in the second name would split it if the URLs were passed on as
    // plain separated text.
    const QList<QUrl> urls = {QUrl::fromLocalFile("/data/one.csv"), QUrl::fromLocalFile("/data/two words\n.csv")};

    // Starts at the value the call must not give, so a result that was never assigned fails the
    // check.
    SingleInstance::Forward withoutServer = SingleInstance::Forward::handedOver;
    std::thread([&] { withoutServer = SingleInstance(name).forwardToRunningInstance(urls, 300); }).join();
    EXPECT_EQ(withoutServer, SingleInstance::Forward::noInstance);

    SingleInstance running(name);
    // Listening has to start before the second thread does, or that thread would find no instance,
    // as in the first half.
    ASSERT_TRUE(running.listen());
    QList<QUrl> received;
    QObject::connect(&running, &SingleInstance::urlsReceived, [&](const QList<QUrl>& got) { received = got; });
    // -1 means still running, 1 handed over and 0 any other outcome. It is atomic because the
    // second thread writes it while this one polls it.
    std::atomic<int> forwarded = -1;
    std::thread second([&] {
        forwarded = SingleInstance(name).forwardToRunningInstance(urls) == SingleInstance::Forward::handedOver ? 1 : 0;
    });
    // The running instance lives on this thread and needs its event loop to take the connection,
    // so the test polls here instead of joining at once.
    const bool done = QTest::qWaitFor([&] { return forwarded != -1; }, 5000);
    // Joined before the assertion: ASSERT_TRUE returns on failure, and destroying a thread that is
    // still joinable ends the process.
    second.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(received, urls);
}

TEST(NotificationCenterTest, DeliversOnTheGuiThreadAndForgetsDestroyedReceivers) {
    const QString name = QStringLiteral("com.gridwren.test");
    int calls = 0;
    {
        QObject receiver;
        NotificationCenter::defaultCenter().observe(name, &receiver, [&](const QVariant& object) {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            // Adding the posted value shows which posts arrived: 1 and then 10 give 11, while a
            // late 100 would give 111.
            calls += object.toInt();
        });
        NotificationCenter::defaultCenter().post(name, 1);
        EXPECT_EQ(calls, 1);
        // The posting thread has finished by the time of the next check, yet calls is still 1: a
        // post from another thread waits for the GUI thread's event loop.
        std::thread([&] { NotificationCenter::defaultCenter().post(name, 10); }).join();
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 11; }));
    }
    // The receiver is gone. A delivery on this thread would happen inside post, so the total can
    // be checked without waiting.
    NotificationCenter::defaultCenter().post(name, 100);
    EXPECT_EQ(calls, 11);
}
}  // namespace
