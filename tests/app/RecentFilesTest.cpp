// File ▸ Open Recent across a restart of the application (settings in a folder of the test's own):
// newest first, a file that is gone shown disabled, an item that opens its file, Clear Menu; and
// the open dialog starting in the last file's folder, in its detail view with whole columns.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

#include "IsolatedSettings.h"
#include "QtPrinters.h"
#include "app/shell/GridwrenApp.h"
#include "app/window/AppActions.h"
#include "app/window/ContentView.h"
#include "app/window/RecentFiles.h"
#include "support/TempDir.h"

namespace {
QMenu* openRecentMenu(GridwrenApp& app) {
    for (QAction* top : app.window()->menuBar()->actions()) {
        if (top->text() != "File") continue;
        for (QAction* item : top->menu()->actions()) {
            if (item->menu() && item->text() == "Open Recent") return item->menu();
        }
    }
    return nullptr;
}

// The items of the menu as the user sees it when it opens: "text|enabled".
QStringList itemsWhenOpened(QMenu* menu) {
    menu->popup(QPoint(0, 0));
    QStringList items;
    for (const QAction* action : menu->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->isEnabled() ? "|on" : "|off"));
    }
    menu->hide();
    return items;
}

bool loaded(GridwrenApp& app, const std::string& fileName) {
    return QTest::qWaitFor([&] {
        return app.window()->state().dataset && app.window()->state().dataset->fileName == fileName &&
               app.window()->isIdle();
    });
}

TEST(RecentFiles, ListedNewestFirstAcrossARestartWithGoneFilesDisabledAndClearable) {
    TempDir dir;
    IsolatedSettings settings(dir.path() / "config");
    ASSERT_TRUE(QSettings().value(RecentFiles::settingKey).isNull());
    const QString a = QString::fromStdString(dir.write("a.csv", "x\n1\n"));
    const QString b = QString::fromStdString(dir.write("b.csv", "x\n2\n"));
    const QString folder = QString::fromStdString(dir.path().string());
    {
        GridwrenApp first;
        first.setStartupSteps({});
        EXPECT_EQ(first.window()->recentFiles().startFolder(), QDir::homePath()) << "nothing opened yet";
        EXPECT_EQ(itemsWhenOpened(openRecentMenu(first)), (QStringList{"-", "Clear Menu|off"}));
        for (const QString& path : {a, b, a}) {
            first.openURLs({QUrl::fromLocalFile(path)});
            ASSERT_TRUE(loaded(first, QFileInfo(path).fileName().toStdString()));
        }
        first.window()->loadSample50K();  // not a file: not listed
        ASSERT_TRUE(QTest::qWaitFor([&] { return first.window()->isIdle(); }, 10000));
    }
    std::filesystem::remove(dir.path() / "b.csv");

    GridwrenApp second;
    second.setStartupSteps({});
    QMenu* recent = openRecentMenu(second);
    ASSERT_TRUE(recent);
    const QString where = QDir::toNativeSeparators(folder);
    EXPECT_EQ(itemsWhenOpened(recent),
              (QStringList{"a.csv — " + where + "|on", "b.csv — " + where + "|off", "-", "Clear Menu|on"}));

    // The open dialog starts where the last file was, large enough for its columns.
    second.window()->actions().action(AppActions::Command::openFile)->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = second.window()->findChild<QFileDialog*>()) != nullptr; }));
    EXPECT_EQ(panel->directory().absolutePath(), folder);
    EXPECT_EQ(panel->viewMode(), QFileDialog::Detail);
    auto* details = panel->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(details);
    QHeaderView* header = details->header();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    int others = 0;  // size, type and date, each as wide as its texts
    for (int column = 1; column < header->count(); ++column) {
        EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
        others += header->sectionSize(column);
    }
    EXPECT_LE(others + 200, details->viewport()->width()) << "the name column keeps room beside them";
    panel->reject();

    // Choosing an entry opens it, as every way of opening a file does.
    recent->popup(QPoint(0, 0));
    recent->actions().front()->trigger();
    recent->hide();
    EXPECT_TRUE(loaded(second, "a.csv"));

    recent->popup(QPoint(0, 0));
    recent->actions().back()->trigger();  // Clear Menu
    recent->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return itemsWhenOpened(recent) == QStringList{"-", "Clear Menu|off"}; }));
    EXPECT_TRUE(second.window()->recentFiles().files().isEmpty());
}
}  // namespace
