// The window says when work is under way: from the moment a search, a sort or a column's
// statistics are pending, the search field, the status bar and the inspector show a busy mark
// (the row count greyed as stale), and the result that replaces it is the newest request's.
// Runs are held with the TestRunGate while the test looks at the widgets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "ContentViewTestSupport.h"
#include "app/inspector/ColumnInspectorView.h"
#include "app/table/TableWorkspaceView.h"
#include "app/window/SearchGroup.h"
#include "app/window/StatusBarView.h"
#include "engine/operations/RowFiltering.h"
#include "support/TempDir.h"
#include "ui/BusyIndicator.h"

namespace {
using Run = WindowSession::Run;

class BusyStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.resize(1100, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.loadFile(QUrl::fromLocalFile(QString::fromStdString(dir.write("cities.csv", kCities))));
        ASSERT_TRUE(waitForIdle(view));
    }
    void TearDown() override {
        gate.releaseAll();
        EXPECT_TRUE(waitForIdle(view));
    }

    bool busy(const char* name) const {
        auto* mark = view.findChild<BusyIndicator*>(QString::fromLatin1(name));
        return mark && mark->isVisible() && mark->isBusy();
    }
    QLabel* rowCount() const { return view.findChild<QLabel*>(QStringLiteral("rowCountLabel")); }
    bool rowCountIsStale() const { return rowCount()->property("stale").toBool(); }
    QString kind(WindowSession::Run run) const { return WindowSession::runKind(run); }

    TempDir dir;
    TestRunGate gate;  // released in TearDown, before the window waits for its runs
    ContentView view;
};

TEST_F(BusyStateTest, ATypedSearchIsMarkedBusyAtOnceAndTheNewestResultEndsIt) {
    gate.hold(kind(Run::filter));
    auto* field = view.findChild<QLineEdit*>(QStringLiteral("searchField"));
    field->setFocus();
    EXPECT_FALSE(busy("searchBusy"));
    EXPECT_FALSE(busy("statusBusy"));

    QTest::keyClicks(field, QStringLiteral("o"));  // held: the old rows still show, marked stale
    EXPECT_TRUE(busy("searchBusy"));
    EXPECT_TRUE(busy("statusBusy"));
    EXPECT_TRUE(rowCountIsStale());
    EXPECT_TRUE(busy("inspectorBusy"));  // column 0's statistics come with the rows
    const std::uint64_t older = view.session().generation(Run::filter);

    QTest::keyClicks(field, QStringLiteral("slo"));  // "oslo"
    const std::uint64_t newest = view.session().generation(Run::filter);
    for (std::uint64_t stale = older; stale < newest; ++stale)  // the older runs end first and change nothing
        gate.release(kind(Run::filter), stale);
    QTest::qWait(50);
    EXPECT_TRUE(busy("searchBusy"));
    EXPECT_TRUE(rowCountIsStale());
    EXPECT_EQ(rowCount()->text(), StatusBarView::rowCountText(4, 4));

    gate.release(kind(Run::filter), newest);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_FALSE(busy("searchBusy"));
    EXPECT_FALSE(busy("statusBusy"));
    EXPECT_FALSE(busy("inspectorBusy"));
    EXPECT_FALSE(rowCountIsStale());
    EXPECT_EQ(rowCount()->text(), StatusBarView::rowCountText(1, 4));
    EXPECT_EQ(*view.state().displayedRows.materialized(),
              filterRowIndices(*view.state().dataset, "oslo", false, false));
}

TEST_F(BusyStateTest, ASortClickIsMarkedBusyUntilItsRowsShow) {
    gate.hold(kind(Run::filter));
    QTableView* table = view.findChild<TableWorkspaceView*>()->tableView();
    QHeaderView* header = table->horizontalHeader();
    // Section 0 holds the row numbers: data column 1 ("population") is section 2.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));
    ASSERT_EQ(view.state().query.sortColumn(), 1);
    EXPECT_TRUE(busy("statusBusy"));
    EXPECT_TRUE(rowCountIsStale());
    gate.releaseAll();
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_FALSE(busy("statusBusy"));
    EXPECT_EQ(*view.state().displayedRows.materialized(), (RowIndices{2, 3, 1, 0}));
}

TEST_F(BusyStateTest, TheInspectorIsMarkedBusyWhileItsColumnIsProfiled) {
    gate.hold(kind(Run::stats));
    auto* inspector = view.findChild<ColumnInspectorView*>();
    QComboBox* picker = inspector->picker();
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_Down);  // population
    QTest::keyClick(picker, Qt::Key_Down);  // code
    EXPECT_TRUE(busy("inspectorBusy"));
    EXPECT_FALSE(busy("searchBusy"));  // the rows are not being computed
    const std::uint64_t newest = view.session().generation(Run::stats);
    gate.release(kind(Run::stats), newest - 1);  // the older column's statistics are dropped
    QTest::qWait(50);
    EXPECT_TRUE(busy("inspectorBusy"));

    gate.release(kind(Run::stats), newest);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_FALSE(busy("inspectorBusy"));
    ASSERT_TRUE(view.state().columnStats);
    EXPECT_EQ(view.state().columnStats->columnName, "code");
}
}  // namespace
