// The main window on real files: loads, failed loads, search and sort, column selection,
// overlapping background runs, drops, toolbar states, sheets and the notification reactions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <thread>
#include <QDialog>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "ContentViewTestSupport.h"
#include "app/window/ContentView.h"
#include "app/inspector/ColumnInspectorView.h"
#include "app/inspector/InspectorMetricTile.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableWorkspaceView.h"
#include "ui/Localization.h"
#include "ui/NotificationCenter.h"
#include "app/window/SearchGroup.h"
#include "app/window/StatusBarView.h"
#include "sheets/export/ExportSplitSheetView.h"
#include "support/TempDir.h"
#include "engine/core/FileReading.h"
#include <unistd.h>
#include "engine/operations/ColumnStatistics.h"
#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"

namespace {
using Run = WindowSession::Run;
using Sheet = ContentView::Sheet;

QUrl fileURL(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

// Returns a copy, so a test can keep the rows from before a step and compare them afterwards. The
// selection may stand for all rows without holding a list, and `materialized` gives the list in
// either case.
RowIndices rowsOf(const ContentView& view) { return *view.state().displayedRows.materialized(); }

// A label that isn't found gives a text naming it, so the comparison fails with a readable message
// instead of crashing on a null pointer.
QString labelText(const ContentView& view, const char* name) {
    auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// Gives null for an unknown name. The callers use the result directly, so a renamed action has to
// be renamed here in the tests as well.
QAction* toolbarAction(const ContentView& view, const char* name) {
    return view.findChild<QAction*>(QString::fromLatin1(name));
}

// GoogleTest builds a new fixture for each test, so every test starts with its own window, its own
// directory and no dataset.
class ContentViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(1100, 700);
        view.show();
        citiesPath = dir.write("cities.csv", kCities);
    }
    // Background work must finish before the window and the directory are destroyed. This also
    // fails a test that leaves a run hanging.
    void TearDown() override { EXPECT_TRUE(waitForIdle(view)); }

    // Loads `path` and waits until the load and anything it started have finished.
    void load(const std::string& path) {
        // The ASSERT below leaves only this helper, not the test that called it. Tests that go on
        // to use the dataset therefore depend on the load having worked. Waiting for idle also
        // succeeds after a failed load, so tests of failures use this helper too.
        view.loadFile(fileURL(path));
        ASSERT_TRUE(waitForIdle(view));
    }

    // Members are destroyed in reverse order, so the window goes before the directory whose files
    // it may have open. Keep `dir` above `view`.
    TempDir dir;
    std::string citiesPath;
    ContentView view;
};

TEST_F(ContentViewTest, StartsOnTheWelcomeScreenWithTheAppNameAsTitle) {
    const WindowState& state = view.state();
    EXPECT_FALSE(state.dataset);
    EXPECT_TRUE(state.displayedRows.empty());
    // The inspector is switched on from the start, before there is a file to inspect. Later tests
    // count on this when one toggle has to turn it off.
    EXPECT_TRUE(view.chrome().showInspector);
    EXPECT_TRUE(state.query.sortAscending());
    EXPECT_FALSE(state.isLoading);
    EXPECT_EQ(view.windowTitle(), Localization::text("app.name"));
    EXPECT_GE(view.minimumWidth(), 980);
    EXPECT_GE(view.minimumHeight(), 620);
    EXPECT_TRUE(view.findChild<QPushButton*>(QStringLiteral("welcome.open_file"))->isVisible());
}

TEST_F(ContentViewTest, LoadInstallsTheDatasetAllRowsAndColumnZero) {
    load(citiesPath);
    const WindowState& state = view.state();
    ASSERT_TRUE(state.dataset);
    EXPECT_EQ(state.dataset->fileName, "cities.csv");
    // Row indices count data rows from zero, so the header line is not among them.
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 1, 2, 3}));
    EXPECT_TRUE(state.query.search.isEmpty());
    EXPECT_FALSE(state.query.sortColumn());
    EXPECT_EQ(state.selectedColumnIndex, 0);
    // The statistics for column 0 come without a click, because the load itself selects that
    // column. They are present once the window is idle.
    ASSERT_TRUE(state.columnStats);
    EXPECT_EQ(state.columnStats->columnName, "city");
    EXPECT_FALSE(state.isLoading);
    EXPECT_FALSE(state.isFiltered());
    EXPECT_EQ(view.windowTitle(), QStringLiteral("cities.csv"));

    EXPECT_EQ(labelText(view, "rowCountLabel"), Localization::countFormat("status.rows", 4, {QStringLiteral("4")}));
    EXPECT_EQ(labelText(view, "columnCountLabel"), Localization::countFormat("status.columns", 3));
    // The fixture text is written to disk unchanged, so its length in bytes is the expected file
    // size.
    EXPECT_EQ(labelText(view, "fileSizeLabel"), StatusBarView::fileSizeText(std::int64_t(std::strlen(kCities))));
    EXPECT_EQ(labelText(view, "parseTimeLabel"),
              Localization::format("status.parse_time", {QString::asprintf("%.1f", state.dataset->parseDurationMs)}));
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("welcome.open_file"))->isVisible());
}

TEST_F(ContentViewTest, SampleLoadsFiftyThousandRows) {
    view.loadSample50K();
    // The flag is set before `loadSample50K` returns, while the rows are still being made. That
    // lets the test check it without waiting.
    EXPECT_TRUE(view.state().isLoading);
    // Gets 30 seconds, as making and profiling 50,000 rows can take far longer than the small
    // files of the other tests.
    ASSERT_TRUE(waitForIdle(view, 30000));
    ASSERT_TRUE(view.state().dataset);
    EXPECT_EQ(view.state().dataset->rowCount(), 50000);
    EXPECT_EQ(view.state().displayedRows.size(), 50000);
    // With 50,000 rows shown, the last position holding row 49999 is a cheap check that the rows
    // are in file order, without comparing the whole list.
    EXPECT_EQ(view.state().displayedRows[49999], 49999);
    EXPECT_EQ(view.state().selectedColumnIndex, 0);
    EXPECT_EQ(view.windowTitle(), QString::fromStdString(view.state().dataset->fileName));
}

TEST_F(ContentViewTest, FailedLoadKeepsTheFileSearchAndSortAndShowsTheError) {
    load(citiesPath);
    // Search and sort are both set so that the failed load has something to lose. "b" keeps
    // Berlin, Bern and Lisbon, and ascending population puts them in the order 2, 3, 0.
    view.setSearchQuery(QStringLiteral("b"));
    view.toggleSort(1);
    ASSERT_TRUE(waitForIdle(view));
    const DatasetPtr before = view.state().dataset;
    const RowIndices rowsBefore = rowsOf(view);

    load((dir.path() / "missing.csv").string());
    const WindowState& state = view.state();
    // Compares the pointers, so the very same dataset must still be installed, not an equal one
    // loaded again.
    EXPECT_EQ(state.dataset, before);
    EXPECT_EQ(rowsOf(view), rowsBefore);
    EXPECT_EQ(state.query.search, QStringLiteral("b"));
    EXPECT_EQ(state.query.sortColumn(), 1);
    EXPECT_FALSE(state.isLoading);
    ASSERT_TRUE(state.errorMessage);
    // The message is the path followed by the system's text for a file that doesn't exist.
    const QString missing =
        QString::fromStdString((dir.path() / "missing.csv").string()) + ": No such file or directory";
    EXPECT_EQ(*state.errorMessage, missing);

    QMessageBox* alert = view.errorAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowTitle(), QStringLiteral("Error"));
    EXPECT_EQ(alert->text(), missing);
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("OK"));
    // Closing the alert is what clears `errorMessage`. The dataset must survive that step too.
    alert->buttons().front()->click();
    EXPECT_FALSE(view.state().errorMessage);
    EXPECT_EQ(view.state().dataset, before);
}

TEST_F(ContentViewTest, EmptyFileErrorOnTheWelcomeScreen) {
    // With no earlier file to fall back on, a failed load must leave the window as it was at the
    // start, including its title.
    load(dir.write("empty.csv", ""));
    EXPECT_FALSE(view.state().dataset);
    ASSERT_TRUE(view.state().errorMessage);
    EXPECT_EQ(*view.state().errorMessage, QStringLiteral("The selected file is empty."));
    EXPECT_EQ(view.windowTitle(), Localization::text("app.name"));
}

TEST_F(ContentViewTest, SearchAndSortShowWhatTheEngineComputesForTheSnapshot) {
    load(citiesPath);
    const DatasetPtr dataset = view.state().dataset;
    // The cases share one window, so the sort of one case carries over into the next. This is why
    // the expected rows are worked out from the sort in the state and not from the number of
    // clicks.
    struct Case {
        QString query;
        bool regex;
        std::optional<int> sortClicksOnColumn1;  // number of header clicks on column 1
    };
    const Case cases[] = {{"BER", false, std::nullopt}, {"^b", true, 1}, {"o", false, 2}, {"", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // The toggle, the text and the clicks follow each other with no wait, so earlier runs may
        // still be under way when the next one starts. The rows shown at the end must belong to
        // the last combination.
        view.setUseRegex(c.regex);
        view.setSearchQuery(c.query);
        for (int click = 0; click < c.sortClicksOnColumn1.value_or(0); ++click) view.toggleSort(1);
        ASSERT_TRUE(waitForIdle(view));
        RowIndices expected = filterRowIndices(*dataset, c.query.toStdString(), c.regex, false);
        if (view.state().query.sortColumn()) {
            // Filtering comes first and its result is then sorted, so the sort covers just the
            // rows that are left. The window has to arrive at the same list, including the order
            // of equal values.
            expected = sortedRowIndices(*dataset, expected, *view.state().query.sortColumn(),
                                        view.state().query.sortAscending());
        }
        EXPECT_EQ(rowsOf(view), expected);
        const auto shown = std::int64_t(expected.size());
        EXPECT_EQ(labelText(view, "rowCountLabel"), StatusBarView::rowCountText(shown, 4));
        ASSERT_TRUE(view.state().columnStats);
        // The statistics must cover the filtered rows in their current order, not the whole file.
        // Column 0 stays selected, because `toggleSort` called directly leaves the selection
        // alone.
        EXPECT_EQ(*view.state().columnStats, computeColumnStats(*dataset, 0, std::span(expected)));
    }
}

TEST_F(ContentViewTest, RowCountTextIsFilteredOnlyWhenCountsDiffer) {
    const QLocale locale;
    // Equal counts give the plain text with one number, written with the locale's digit grouping.
    EXPECT_EQ(StatusBarView::rowCountText(1234567, 1234567),
              Localization::countFormat("status.rows", 1234567, {locale.toString(qint64(1234567))}));
    // No rows left is still a filtered count, "0" of the total. The total, not the shown count, is
    // passed as the number that picks the plural form.
    EXPECT_EQ(StatusBarView::rowCountText(0, 1234567),
              Localization::countFormat("status.filtered_rows", 1234567,
                                        {QStringLiteral("0"), locale.toString(qint64(1234567))}));
    EXPECT_EQ(StatusBarView::parseTimeText(12.345), Localization::format("status.parse_time", {"12.3"}));
}

TEST_F(ContentViewTest, LoadWithASearchTextEmptiesTheFieldAndShowsAllRows) {
    load(citiesPath);
    view.setSearchQuery(QStringLiteral("oslo"));
    ASSERT_TRUE(waitForIdle(view));
    // The second file has no "oslo" in it. If the old search survived the load, the table would be
    // empty instead of showing rows 0 and 1.
    load(dir.write("other.csv", "a,b\n1,2\n3,4\n"));
    EXPECT_TRUE(view.state().query.search.isEmpty());
    EXPECT_TRUE(view.findChild<QLineEdit*>(QStringLiteral("searchField"))->text().isEmpty());
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 1}));
    EXPECT_EQ(view.state().columnStats->columnName, "a");
}

TEST_F(ContentViewTest, TypingReturnAndTheRegexToggleRunTheFilter) {
    load(citiesPath);
    auto* group = view.findChild<SearchGroup*>();
    ASSERT_TRUE(group);
    // The generation goes up when a run is started, not when it ends. The test can therefore count
    // runs right after each action, and it checks differences because the load may have started
    // some itself.
    const std::uint64_t start = view.session().generation(Run::filter);
    QTest::keyClicks(group->field(), QStringLiteral("os"));  // one run per edit
    EXPECT_EQ(view.state().query.search, QStringLiteral("os"));
    EXPECT_EQ(view.session().generation(Run::filter), start + 2);
    // `isVisibleTo` asks whether the button would show if its group did, so the answer doesn't
    // depend on the state of the window around it.
    EXPECT_TRUE(group->clearButton()->isVisibleTo(group));
    // Return starts a run even though the text is unchanged. From the start that makes two for the
    // letters, one for Return, one for the toggle and one for clearing: five in all.
    QTest::keyClick(group->field(), Qt::Key_Return);
    EXPECT_EQ(view.session().generation(Run::filter), start + 3);
    group->regexToggle()->click();
    EXPECT_TRUE(view.state().query.useRegex);
    EXPECT_EQ(view.session().generation(Run::filter), start + 4);
    group->clearButton()->click();
    EXPECT_TRUE(view.state().query.search.isEmpty());
    EXPECT_FALSE(group->clearButton()->isVisibleTo(group));
    EXPECT_EQ(view.session().generation(Run::filter), start + 5);
}

TEST_F(ContentViewTest, LoadingOverlayCoversTheContentWhileALoadRuns) {
    TestRunGate gate;
    // The gate must hold the load before it starts. Otherwise this tiny file could be finished
    // before the overlay is looked at.
    gate.hold(QStringLiteral("load"));
    view.loadFile(fileURL(citiesPath));
    auto* overlay = view.findChild<QWidget*>(QStringLiteral("loadingOverlay"));
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(view.state().isLoading);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), view.centralWidget()->rect());
    // The overlay is what a click in the middle of the content reaches.
    const QPoint middle = view.centralWidget()->rect().center();
    EXPECT_EQ(view.centralWidget()->childAt(middle)->window(), &view);
    // `childAt` gives the deepest child at the point, which may be the overlay or something drawn
    // on it. Either one shows that clicks don't reach the content below.
    QWidget* hit = view.centralWidget()->childAt(middle);
    EXPECT_TRUE(hit == overlay || overlay->isAncestorOf(hit));
    // The held load has to be released before the wait, or the window could never become idle.
    gate.releaseAll();
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(ContentViewTest, LoadingOverlayOverAFileCoversTableInspectorAndStatusBar) {
    load(citiesPath);
    // The gate is set up after the first load, so that one runs freely and the second is held over
    // a file already on show.
    TestRunGate gate;
    gate.hold(QStringLiteral("load"));
    view.loadFile(fileURL(citiesPath));
    auto* overlay = view.findChild<QWidget*>(QStringLiteral("loadingOverlay"));
    ASSERT_TRUE(overlay->isVisible());
    for (const char* name : {"rowCountLabel", "parseTimeLabel"}) {
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        // The label's centre is turned into the central widget's coordinates, because `childAt` is
        // asked there. If the status bar lay outside the overlay, the hit would be the label
        // itself.
        const QPoint centre = label->mapTo(view.centralWidget(), label->rect().center());
        QWidget* hit = view.centralWidget()->childAt(centre);
        EXPECT_TRUE(hit == overlay || overlay->isAncestorOf(hit)) << name;
    }
    gate.releaseAll();
    ASSERT_TRUE(waitForIdle(view));
}

// ---- Drops ----

std::unique_ptr<QMimeData> mimeWithURLs(const QList<QUrl>& urls) {
    // The drag and drop events keep just a pointer to this object and don't own it, so the caller
    // has to hold it until the events have been delivered.
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

// Sends the enter event before the drop, as a real drag does, so the window also goes through its
// drop-target state. The result tells whether the drop itself was accepted, not the enter.
bool sendDrop(ContentView& view, const QMimeData* mime) {
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &drop);
    return drop.isAccepted();
}

TEST_F(ContentViewTest, DragOfAFileShowsTheOutlineUntilItLeaves) {
    const auto mime = mimeWithURLs({fileURL(citiesPath)});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view.chrome().isDropTargeted);
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("dropOutline"))->isVisible());
    // Leaving without a drop must undo both the flag and the outline. The file is not dropped
    // here, so no load starts.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.chrome().isDropTargeted);
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("dropOutline"))->isVisible());
}

TEST_F(ContentViewTest, DropOfSeveralFilesLoadsOnlyTheFirstFile) {
    const std::string second = dir.write("second.csv", "x\n1\n");
    const std::string third = dir.write("third.csv", "y\n1\n");
    const auto mime = mimeWithURLs(
        {QUrl(QStringLiteral("https://example.com/a.csv")), fileURL(second), fileURL(third), fileURL(citiesPath)});
    // The web address comes first in the list on purpose. It must be skipped without the whole
    // drop being refused, which makes second.csv the first usable file.
    EXPECT_TRUE(sendDrop(view, mime.get()));
    EXPECT_FALSE(view.chrome().isDropTargeted);
    // Waits for the dataset as well as for idle, so a window that is idle before the load begins
    // can't end the wait too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().dataset != nullptr && view.isIdle(); }));
    EXPECT_EQ(view.state().dataset->fileName, "second.csv");
    // One load generation proves that the other files were not loaded and then replaced.
    EXPECT_EQ(view.session().generation(Run::load), 1u);
}

TEST_F(ContentViewTest, DropsWithoutAFileAreRefused) {
    QMimeData text;
    // A path as plain text is not a URL, so it doesn't count as a file even though it looks like
    // one.
    text.setText(QStringLiteral("/tmp/cities.csv"));
    const auto web = mimeWithURLs({QUrl(QStringLiteral("https://example.com/a.csv"))});
    QMimeData nothing;
    const QMimeData* refused[] = {&text, web.get(), &nothing};
    for (const QMimeData* mime : refused) {
        // Asks the handler directly and then through the events, since both routes must refuse.
        EXPECT_FALSE(view.handleDrop(mime));
        EXPECT_FALSE(sendDrop(view, mime));
        EXPECT_FALSE(view.chrome().isDropTargeted);
    }
    // Lets the event loop run for a moment, so that a load started with a delay would still show
    // up in the count below.
    QTest::qWait(20);
    EXPECT_EQ(view.session().generation(Run::load), 0u);
}

// ---- Toolbar, focus, sheets and notifications ----

TEST_F(ContentViewTest, ToolbarEnablesDatasetButtonsAndShowsSearchOnlyWithADataset) {
    const char* datasetOnly[] = {"sqlAction", "exportAction", "inspectorAction"};
    const char* always[] = {"openAction", "sampleAction", "diffAction", "feedbackAction"};
    auto* search = view.findChild<QLineEdit*>(QStringLiteral("searchField"));
    // The welcome state has to come first, because nothing in this test closes the file again once
    // it is loaded.
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "loaded" : "welcome");
        if (loaded) load(citiesPath);
        for (const char* name : datasetOnly) EXPECT_EQ(toolbarAction(view, name)->isEnabled(), loaded) << name;
        for (const char* name : always) EXPECT_TRUE(toolbarAction(view, name)->isEnabled()) << name;
        EXPECT_EQ(search->isVisible(), loaded);
    }
}

TEST_F(ContentViewTest, ToolbarTooltipsNameTheShortcutsTheCommandsAreBoundTo) {
    // Each suffix is the key combination of the very action the button shows, in the
    // platform's notation ("Ctrl+Shift+E" here, "⇧⌘E" on macOS): a tooltip never teaches a key
    // that does something else.
    auto suffixed = [](const QString& text, QKeySequence keys) {
        return text + " (" + keys.toString(QKeySequence::NativeText) + ")";
    };
    const std::tuple<const char*, QString, QKeySequence> expected[] = {
        {"openAction", Localization::text("toolbar.open"), QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"sampleAction", Localization::text("welcome.load_sample"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)},
        {"sqlAction", Localization::text("toolbar.sql"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {"diffAction", Localization::text("toolbar.diff"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {"exportAction", Localization::text("toolbar.export"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"inspectorAction", Localization::text("toolbar.inspector"), QKeySequence(Qt::CTRL | Qt::Key_I)},
    };
    auto* toolbar = view.findChild<QToolBar*>(QStringLiteral("mainToolbar"));
    for (const auto& [name, text, keys] : expected) {
        QAction* action = toolbarAction(view, name);
        EXPECT_EQ(action->shortcut(), keys) << name;
        EXPECT_EQ(action->toolTip(), suffixed(text, keys)) << name;
        // The button is checked apart from its action, because the pointer rests on the button and
        // its tooltip is the one people see.
        EXPECT_EQ(toolbar->widgetForAction(action)->toolTip(), suffixed(text, keys)) << name;
    }
    // One tooltip is also written out in full, so a mistake shared by the helper and the toolbar
    // would still be noticed.
    EXPECT_EQ(toolbarAction(view, "openAction")->toolTip(), Localization::text("toolbar.open") + " (Ctrl+O)");
    EXPECT_EQ(toolbarAction(view, "feedbackAction")->toolTip(), QStringLiteral("Send Feedback / Report Bug"));
    EXPECT_EQ(toolbarAction(view, "feedbackAction")->iconText(), QStringLiteral("Feedback"));
    EXPECT_EQ(view.findChild<QLineEdit*>(QStringLiteral("searchField"))->toolTip(),
              suffixed(Localization::text("toolbar.search_placeholder"), QKeySequence(Qt::CTRL | Qt::Key_F)));

    // Bound to other keys, the tooltip follows.
    QAction* sql = toolbarAction(view, "sqlAction");
    // Changes the key while the window is running. The tooltip has to be rebuilt from the new
    // shortcut rather than set once at the start.
    sql->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(sql->toolTip(), suffixed(Localization::text("toolbar.sql"), QKeySequence(Qt::CTRL | Qt::Key_K)));
}

TEST_F(ContentViewTest, ShortcutsOnTheWindowReachTheirCommands) {
    // Qt delivers window shortcuts only to the active window, so the test waits for activation
    // before it presses any key.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);  // SQL needs a dataset
    EXPECT_FALSE(view.sheetDialog(Sheet::sql));
    load(citiesPath);
    QTest::keyClick(&view, Qt::Key_I, Qt::ControlModifier);
    // The panel is on by default, so one press turns it off.
    EXPECT_FALSE(view.chrome().showInspector);
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(view.chrome().isSearchFocused);
    QTest::keyClick(&view, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(view.sheetDialog(Sheet::sql));
    // The sheet is closed again, so it isn't left open over the window when the test ends.
    view.sheetDialog(Sheet::sql)->reject();
}

TEST_F(ContentViewTest, InspectorButtonAndNotificationFlipThePanel) {
    load(citiesPath);
    toolbarAction(view, "inspectorAction")->trigger();
    EXPECT_FALSE(view.chrome().showInspector);
    // Button and notification must act on the same flag. The button has just turned the panel off,
    // so the notification turns it back on.
    NotificationCenter::defaultCenter().post(NotificationCenter::toggleInspector);
    EXPECT_TRUE(view.chrome().showInspector);
}

TEST_F(ContentViewTest, FocusSearchNeedsTheSearchField) {
    // Without a file the search field is hidden, so the request must be ignored, and it must not
    // be remembered for the file loaded next.
    NotificationCenter::defaultCenter().post(NotificationCenter::focusSearch);
    EXPECT_FALSE(view.chrome().isSearchFocused);
    load(citiesPath);
    NotificationCenter::defaultCenter().post(NotificationCenter::focusSearch);
    EXPECT_TRUE(view.chrome().isSearchFocused);
    EXPECT_EQ(view.focusWidget(), view.findChild<QLineEdit*>(QStringLiteral("searchField")));
}

TEST_F(ContentViewTest, DataSheetsNeedADatasetButDiffFeedbackAndMoreToolsDoNot) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Both requests arrive while no file is open. Neither the flag nor the dialog may appear,
    // since these sheets work on a dataset.
    center.post(NotificationCenter::openSQL);
    center.post(NotificationCenter::openExport);
    EXPECT_FALSE(view.chrome().showSQLSheet);
    EXPECT_FALSE(view.chrome().showExportSheet);
    EXPECT_FALSE(view.sheetDialog(Sheet::sql));
    EXPECT_FALSE(view.sheetDialog(Sheet::exportRows));

    const std::pair<const char*, Sheet> free[] = {{NotificationCenter::openDiff, Sheet::diff},
                                                  {NotificationCenter::openFeedback, Sheet::feedback},
                                                  {NotificationCenter::openMoreTools, Sheet::moreTools}};
    // Each sheet is closed before the next is requested. They are modal to the window, so this
    // keeps one from standing in the way of another.
    for (const auto& [name, sheet] : free) {
        center.post(QString::fromLatin1(name));
        QDialog* dialog = view.sheetDialog(sheet);
        ASSERT_TRUE(dialog) << name;
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        dialog->reject();
    }
    // Rejecting the dialog must clear its flag, or the state would claim a sheet that is no longer
    // there.
    EXPECT_FALSE(view.chrome().showDiffSheet);
    EXPECT_FALSE(view.chrome().showFeedbackSheet);
    EXPECT_FALSE(view.chrome().showMoreToolsSheet);

    load(citiesPath);
    center.post(NotificationCenter::openSQL);
    EXPECT_TRUE(view.chrome().showSQLSheet);
    ASSERT_TRUE(view.sheetDialog(Sheet::sql));
    view.sheetDialog(Sheet::sql)->reject();
    EXPECT_FALSE(view.chrome().showSQLSheet);
}

TEST_F(ContentViewTest, WelcomeMoreToolsLinkOpensTheMoreToolsSheet) {
    // Clicks the link on the welcome screen, so this route is tested apart from the notification
    // that opens the same sheet.
    view.findChild<QPushButton*>(QStringLiteral("moreToolsLink"))->click();
    EXPECT_TRUE(view.chrome().showMoreToolsSheet);
    ASSERT_TRUE(view.sheetDialog(Sheet::moreTools));
    view.sheetDialog(Sheet::moreTools)->reject();
}

TEST_F(ContentViewTest, OpenURLLoadsOnlyWhenTheObjectIsAURL) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // First no object, then a string with a path that does exist. Both are ignored, because the
    // type of the object decides and not its content.
    center.post(NotificationCenter::openURL);
    center.post(NotificationCenter::openURL, QString::fromStdString(citiesPath));
    EXPECT_EQ(view.session().generation(Run::load), 0u);
    EXPECT_FALSE(view.state().isLoading);

    center.post(NotificationCenter::openURL, fileURL(citiesPath));
    // The notification is handled before `post` returns, so the loading flag can be checked at
    // once.
    EXPECT_TRUE(view.state().isLoading);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(view.state().dataset->fileName, "cities.csv");
}

TEST_F(ContentViewTest, ExportSheetReceivesTheDisplayedRowsInDisplayOrder) {
    load(citiesPath);
    // Two toggles sort by population, descending, which shows rows 0, 1, 3, 2. A sheet that was
    // given the rows in file order would fail the comparison below.
    view.toggleSort(1);
    view.toggleSort(1);
    ASSERT_TRUE(waitForIdle(view));
    NotificationCenter::defaultCenter().post(NotificationCenter::openExport);
    auto* sheet = qobject_cast<ExportSplitSheetView*>(view.sheetDialog(Sheet::exportRows));
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->filteredIndices().isSameAs(view.state().displayedRows));
    sheet->reject();
}

TEST_F(ContentViewTest, OpenFileNotificationShowsTheOpenPanelWhichLoadsTheChosenFile) {
    NotificationCenter::defaultCenter().post(NotificationCenter::openFile);
    auto* panel = view.findChild<QFileDialog*>();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // The path is entered through the panel itself, so the link from the chosen file to the load
    // is covered too.
    typeIntoPanel(panel, QString::fromStdString(citiesPath));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().dataset && view.isIdle(); }));
    EXPECT_EQ(view.state().dataset->fileName, "cities.csv");
}
TEST_F(ContentViewTest, AnInvalidPatternFiltersToNothingAndSaysWhyInTheField) {
    load(citiesPath);
    auto* group = view.findChild<SearchGroup*>();
    group->regexToggle()->click();
    EXPECT_TRUE(group->regexToggle()->isChecked());
    // The problem is judged as the text is typed. After "([" the field goes through "(", "()" and
    // "()[", and each stage is checked without waiting for a filter run.
    QTest::keyClicks(group->field(), QStringLiteral("(["));
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_TRUE(rowsOf(view).empty());  // the row result stays: no rows
    EXPECT_TRUE(group->patternProblem().startsWith(QStringLiteral("Invalid regular expression: ")));
    // Either wording is accepted, because "([" has two things left open and the regex library
    // decides which it reports.
    EXPECT_TRUE(group->patternProblem().contains(QStringLiteral("missing close bracket")) ||
                group->patternProblem().contains(QStringLiteral("mismatched paren")))
        << group->patternProblem().toStdString();
    EXPECT_EQ(group->field()->toolTip(), group->patternProblem());
    EXPECT_TRUE(group->field()->property("invalidPattern").toBool());

    // Fixed, or read as plain text, the mark goes and the usual tooltip returns.
    QTest::keyClick(group->field(), Qt::Key_Backspace);
    EXPECT_FALSE(group->patternProblem().isEmpty());  // "(" alone is still open
    QTest::keyClicks(group->field(), QStringLiteral(")"));
    EXPECT_TRUE(group->patternProblem().isEmpty());
    QTest::keyClicks(group->field(), QStringLiteral("["));
    EXPECT_FALSE(group->patternProblem().isEmpty());
    // The text stays "()[", which is fine as plain text. Turning the toggle off must therefore
    // clear the mark without any edit.
    group->regexToggle()->click();
    EXPECT_TRUE(group->patternProblem().isEmpty());
    EXPECT_FALSE(group->field()->property("invalidPattern").toBool());
    EXPECT_TRUE(group->field()->toolTip().startsWith(Localization::text("toolbar.search_placeholder")));
    ASSERT_TRUE(waitForIdle(view));
}

TEST_F(ContentViewTest, EscapeInTheSearchFieldClearsItAndShowsAllRows) {
    load(citiesPath);
    auto* field = view.findChild<QLineEdit*>(QStringLiteral("searchField"));
    QTest::keyClicks(field, QStringLiteral("oslo"));
    ASSERT_TRUE(waitForIdle(view));
    // The search has to narrow the rows first. Otherwise four rows at the end would prove nothing
    // about Escape.
    ASSERT_EQ(rowsOf(view).size(), 1u);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(view.state().query.search.isEmpty());
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 1, 2, 3}));
}

TEST_F(ContentViewTest, AMappedFileCutShortUnderASearchIsReportedNotShown) {
    // Files past the threshold are mapped, not copied; here every file is.
    struct MapEveryFile {
        // With a threshold of one byte even this small file is mapped. The destructor sets the
        // threshold back to 0 even when an ASSERT ends the test early, so later tests aren't
        // affected.
        MapEveryFile() { setMappingThresholdForTesting(1); }
        ~MapEveryFile() { setMappingThresholdForTesting(0); }
    } mapped;
    // The text comes to 228,900 bytes, so cutting it to 4096 removes nearly all of the rows.
    std::string text = "city,code\n";
    for (int row = 0; row < 20000; ++row) text += "town" + std::to_string(row) + ",x\n";
    const std::string path = dir.write("towns.csv", text);
    load(path);
    ASSERT_EQ(view.state().dataset->rowCount(), 20000);

    // Another program cuts the file short; the search then reads pages that are gone.
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
    QTest::keyClicks(view.findChild<QLineEdit*>(QStringLiteral("searchField")), QStringLiteral("town1999"));
    ASSERT_TRUE(waitForIdle(view));
    QMessageBox* alert = view.errorAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("The file changed while it was being read."));
    alert->buttons().front()->click();
}

TEST_F(ContentViewTest, HeaderClicksAndThePickerReachTheWindow) {
    load(citiesPath);
    auto* table = view.findChild<TableWorkspaceView*>();
    QHeaderView* header = table->tableView()->horizontalHeader();
    // Takes a header section, not a data column: section 0 is the row numbers, so section 2 is
    // data column 1. The click lands 20 pixels in, away from the edge where a drag would resize
    // the column.
    auto clickHeader = [&](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 20, header->height() / 2));
    };
    clickHeader(2);  // population
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(view.state().query.sortColumn(), 1);
    // A header click does two things: it sorts by the column and also selects it for the
    // inspector.
    EXPECT_EQ(view.state().selectedColumnIndex, 1);
    const RowIndices all = {0, 1, 2, 3};
    EXPECT_EQ(rowsOf(view), sortedRowIndices(*view.state().dataset, all, 1, true));
    clickHeader(2);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_FALSE(view.state().query.sortAscending());

    auto* picker = view.findChild<ColumnInspectorView*>()->picker();
    picker->setFocus();
    // The picker starts from the column chosen by the header click, so this also proves that the
    // two are kept in step.
    QTest::keyClick(picker, Qt::Key_Down);  // from the selected column 1 to column 2
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(view.state().selectedColumnIndex, 2);
    EXPECT_EQ(view.state().columnStats->columnName, "code");
}

TEST_F(ContentViewTest, SearchClearAndSortThroughTheControlsShowTheirRowsInTableAndInspector) {
    load(citiesPath);
    auto* field = view.findChild<QLineEdit*>(QStringLiteral("searchField"));
    auto* table = view.findChild<TableWorkspaceView*>();
    const DatasetPtr dataset = view.state().dataset;
    // Reads what the table would show, row by row in display order. Its columns count the row
    // numbers as 0, so 1 is the city.
    auto tableColumn = [&](int column) {
        QStringList texts;
        for (int row = 0; row < table->model()->rowCount(); ++row) texts << table->model()->cellText(row, column);
        return texts;
    };
    // Every row in file order, and the inspector's profile over all of them.
    auto expectAllRows = [&] {
        EXPECT_TRUE(view.state().displayedRows.isAllRows()) << "no list for every row in file order";
        EXPECT_EQ(tableColumn(1), (QStringList{"Berlin", "Oslo", "Bern", "Lisbon"}));
        ASSERT_TRUE(view.state().columnStats);
        // Called without a row list, `computeColumnStats` covers the whole file. The selected
        // column is read from the state, so the helper works for whichever column is current.
        EXPECT_EQ(*view.state().columnStats, computeColumnStats(*dataset, *view.state().selectedColumnIndex));
        EXPECT_EQ(view.findChild<ColumnInspectorView*>()->metricTiles().at(3)->value(), QStringLiteral("4"));
    };
    expectAllRows();

    QTest::keyClicks(field, QStringLiteral("ber"));
    ASSERT_TRUE(waitForIdle(view));
    // The search ignores case, and the two hits stay in file order because no sort is set yet.
    EXPECT_EQ(tableColumn(1), (QStringList{"Berlin", "Bern"}));
    EXPECT_EQ(view.state().columnStats->totalRows, 2);

    field->selectAll();
    // Clears the field by editing it, a different route from Escape or the clear button. The
    // result must be the same as having never searched.
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_TRUE(waitForIdle(view));
    expectAllRows();

    QHeaderView* header = table->tableView()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));  // population
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_FALSE(view.state().displayedRows.isAllRows());
    // The order proves a sort by number: 134000, 545000, 709000, 3645000. Compared as text,
    // 3645000 would come second and Berlin would follow Bern.
    EXPECT_EQ(tableColumn(1), (QStringList{"Bern", "Lisbon", "Oslo", "Berlin"}));
    // The click selected population too, so the statistics are now for column 1. Sorting must not
    // change them, as all four rows are still there.
    EXPECT_EQ(*view.state().columnStats, computeColumnStats(*dataset, 1));
}

TEST_F(ContentViewTest, TabWalksToolbarSearchTableAndPicker) {
    // A file has to be open, because disabled buttons and the hidden search field would be left
    // out of the Tab order.
    load(citiesPath);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* toolbar = view.findChild<QToolBar*>(QStringLiteral("mainToolbar"));
    QWidget* first = toolbar->widgetForAction(toolbarAction(view, "openAction"));
    first->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int step = 0; step < 12; ++step) {
        QWidget* focused = QApplication::focusWidget();
        // Records the object name, or the class name where there is none. The toolbar buttons have
        // no names, so they show up as seven QToolButton entries.
        visited << (focused ? (focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                               : focused->objectName())
                            : QStringLiteral("none"));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QStringList expected = {"QToolButton", "QToolButton",        "QToolButton", "QToolButton",
                                  "QToolButton", "QToolButton",        "QToolButton", "searchField",
                                  "regexToggle", "WorkspaceTableView", "QComboBox"};
    // Twelve stops are recorded but eleven are compared, so whatever follows the picker is left
    // open.
    EXPECT_EQ(visited.mid(0, expected.size()), expected);
}

TEST_F(ContentViewTest, AFailingRunShowsTheErrorAndTheWindowBecomesIdle) {
    load(citiesPath);
    TestRunGate gate;
    // The gate makes the filter run throw, since running out of memory can't be brought about
    // reliably in a test. The exception must be caught in the run and turned into a message that
    // names the task.
    gate.fail(QStringLiteral("filter"), [] { throw std::bad_alloc(); });
    view.setSearchQuery(QStringLiteral("o"));
    ASSERT_TRUE(waitForIdle(view));
    ASSERT_TRUE(view.state().errorMessage);
    EXPECT_EQ(*view.state().errorMessage, QStringLiteral("Not enough memory to filter and sort the rows."));
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 1, 2, 3}));  // the rows shown stay as they were
    view.errorAlert()->buttons().front()->click();

    // The filter failure is removed before the load failure is set, so the second error can only
    // come from the load.
    gate.reset();
    gate.fail(QStringLiteral("load"), [] { throw std::runtime_error("disk on fire"); });
    load(citiesPath);
    EXPECT_FALSE(view.state().isLoading);
    // Other exceptions are shown with their own text, unlike the memory error above, which gets a
    // sentence written for the run.
    EXPECT_EQ(*view.state().errorMessage, QStringLiteral("disk on fire"));
}

}  // namespace
