// Every way a file reaches the window, driven as a user drives it: the open panel reached by the
// menu shortcut, the toolbar button and the welcome button, and worked by typing a path, by the
// Open button or by a double click; a drop; and a second launch handing its file over to a
// minimized window, which comes back.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "ContentViewTestSupport.h"
#include "app/shell/GridwrenApp.h"
#include "app/shell/SingleInstance.h"
#include "app/window/AppActions.h"
#include "app/window/ContentView.h"
#include "app/window/DropOutline.h"
#include "support/AppLaunch.h"
#include "support/TempDir.h"

namespace {
constexpr const char* kCities = "city,population\nBerlin,3645000\nOslo,709000\n";

// The open panel once it shows, or null after a while.
QFileDialog* waitForOpenPanel(const ContentView& view) {
    QFileDialog* panel = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        panel = view.findChild<QFileDialog*>();
        return panel && panel->isVisible();
    });
    return shown ? panel : nullptr;
}

// The loaded file's name once the window is idle again with a dataset, or "" after a while.
std::string loadedFileName(const ContentView& view) {
    const bool loaded = QTest::qWaitFor([&] { return view.state().dataset && view.isIdle(); }, 10000);
    return loaded ? view.state().dataset->fileName : std::string();
}

class OpenFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        citiesPath = QString::fromStdString(dir.write("cities.csv", kCities));
        app.setStartupSteps({});
        app.window()->resize(1100, 700);
        app.show();
        app.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app.window()));
    }
    void TearDown() override { EXPECT_TRUE(waitForIdle(view())); }

    ContentView& view() { return *app.window(); }
    QToolButton* toolbarButton(AppActions::Command command) {
        auto* toolbar = view().findChild<QToolBar*>(QStringLiteral("mainToolbar"));
        return qobject_cast<QToolButton*>(toolbar->widgetForAction(view().actions().action(command)));
    }

    TempDir dir;
    QString citiesPath;
    GridwrenApp app;
};

TEST_F(OpenFileTest, CtrlOThenATypedPathAndReturnLoadsTheFile) {
    QTest::keyClick(&view(), Qt::Key_O, Qt::ControlModifier);
    QFileDialog* panel = waitForOpenPanel(view());
    ASSERT_TRUE(panel);
    typeIntoPanel(panel, citiesPath);
    EXPECT_EQ(loadedFileName(view()), "cities.csv");
    EXPECT_FALSE(view().findChild<QFileDialog*>());  // the panel closed and went away
}

TEST_F(OpenFileTest, ToolbarOpenThenTheOpenButtonLoadsTheFile) {
    QToolButton* open = toolbarButton(AppActions::Command::openFile);
    ASSERT_TRUE(open);
    QTest::mouseClick(open, Qt::LeftButton);
    QFileDialog* panel = waitForOpenPanel(view());
    ASSERT_TRUE(panel);
    panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(citiesPath);
    QPushButton* accept = panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    ASSERT_TRUE(accept);
    // The panel enables its button once it has looked at the typed name, as a user would wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return accept->isEnabled(); }));
    QTest::mouseClick(accept, Qt::LeftButton);
    EXPECT_EQ(loadedFileName(view()), "cities.csv");
}

TEST_F(OpenFileTest, WelcomeButtonThenADoubleClickOnTheFileLoadsIt) {
    auto* welcomeOpen = view().findChild<QPushButton*>(QStringLiteral("welcome.open_file"));
    ASSERT_TRUE(welcomeOpen);
    QTest::mouseClick(welcomeOpen, Qt::LeftButton);
    QFileDialog* panel = waitForOpenPanel(view());
    ASSERT_TRUE(panel);
    // Typing the folder and Return goes into it; then the file is double-clicked in the list.
    typeIntoPanel(panel, QString::fromStdString(dir.path().string()));
    auto* list = panel->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_TRUE(list);
    QModelIndex file;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QAbstractItemModel* model = list->model();
        for (int row = 0; model && row < model->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, list->rootIndex());
            if (index.data().toString() == QStringLiteral("cities.csv")) file = index;
        }
        return file.isValid();
    }));
    // The typed folder left the name field's completion list open; Escape closes it, as a user
    // would, or the list would take the next click for itself.
    if (QWidget* completion = QApplication::activePopupWidget()) QTest::keyClick(completion, Qt::Key_Escape);
    ASSERT_FALSE(QApplication::activePopupWidget());
    // The panel remembers whether it last showed a list or details: ask for the list.
    auto* listMode = panel->findChild<QToolButton*>(QStringLiteral("listModeButton"));
    ASSERT_TRUE(listMode);
    QTest::mouseClick(listMode, Qt::LeftButton);
    ASSERT_TRUE(list->isVisible());
    list->scrollTo(file);
    const QPoint centre = list->visualRect(file).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(loadedFileName(view()), "cities.csv");
}

TEST_F(OpenFileTest, CancellingThePanelLoadsNothingAndASecondRequestReusesIt) {
    view().actions().action(AppActions::Command::openFile)->trigger();
    QFileDialog* panel = waitForOpenPanel(view());
    ASSERT_TRUE(panel);
    view().actions().action(AppActions::Command::openFile)->trigger();
    EXPECT_EQ(view().findChildren<QFileDialog*>().size(), 1);
    QTest::keyClick(panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().findChild<QFileDialog*>(); }));
    EXPECT_EQ(view().session().generation(WindowSession::Run::load), 0u);
}

TEST_F(OpenFileTest, ADropLoadsTheDroppedFile) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(citiesPath)});
    QWidget* target = view().centralWidget();
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(loadedFileName(view()), "cities.csv");
}

TEST_F(OpenFileTest, TheDropOutlineFramesTheRowsAndLeavesTheHeadersClear) {
    view().loadFile(QUrl::fromLocalFile(citiesPath));
    ASSERT_EQ(loadedFileName(view()), "cities.csv");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(citiesPath)});
    QWidget* target = view().centralWidget();
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view(), &enter);
    auto* outline = view().findChild<DropOutline*>(QStringLiteral("dropOutline"));
    ASSERT_TRUE(outline && outline->isVisible());
    auto* table = view().findChild<QTableView*>();
    ASSERT_TRUE(table);
    const QRect header(table->horizontalHeader()->mapTo(outline->parentWidget(), QPoint(0, 0)),
                       table->horizontalHeader()->size());
    EXPECT_GT(outline->frameRect().top(), header.bottom());
    EXPECT_TRUE(QRectF(outline->rect()).contains(outline->frameRect()));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&view(), &leave);
    EXPECT_FALSE(outline->isVisible());
}

TEST_F(OpenFileTest, ASecondLaunchHandsItsFileToTheMinimizedWindowAndBringsItBack) {
    const std::filesystem::path runtime = dir.path() / "runtime";
    ASSERT_TRUE(SingleInstance::ensurePrivateFolder(QString::fromStdString(runtime.string())));
    SingleInstance running(AppLaunch::endpointIn(runtime));
    ASSERT_TRUE(running.listen());
    app.receiveFilesFrom(running);
    view().showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().isMinimized(); }));

    AppLaunch second(runtime, {citiesPath});
    EXPECT_EQ(second.waitForExit(15000), 0);
    EXPECT_EQ(loadedFileName(view()), "cities.csv");
    EXPECT_FALSE(view().isMinimized());
    EXPECT_TRUE(view().isVisible());
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view()));
}
}  // namespace
