// Sorting by several columns from the window's headers: Shift-click adds the next key (and
// flips a key already there), a plain click sorts by its column alone; the headers number keys.
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

#include "ContentViewTestSupport.h"
#include "app/table/TableHeaderView.h"
#include "app/table/TableWorkspaceView.h"
#include "engine/operations/MultiKeySorting.h"
#include "support/TempDir.h"

namespace {
constexpr const char* kOrders =
    "carrier,cost,id\n"
    "UPS,5,1\n"
    "FedEx,9,2\n"
    "UPS,2,3\n"
    "DHL,9,4\n"
    "FedEx,1,5\n"
    "UPS,5,6\n";
}  // namespace

TEST(MultiKeySortClicks, ShiftClickAddsKeysAndAPlainClickSortsByOneColumn) {
    TempDir dir;
    ContentView view;
    view.resize(1100, 700);
    view.show();
    view.loadFile(QUrl::fromLocalFile(QString::fromStdString(dir.write("orders.csv", kOrders))));
    ASSERT_TRUE(waitForIdle(view));
    auto* table = view.findChild<TableWorkspaceView*>();
    auto* header = static_cast<TableHeaderView*>(table->tableView()->horizontalHeader());
    auto click = [&](int section, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers,
                          QPoint(header->sectionViewportPosition(section) + 20, header->height() / 2));
        ASSERT_TRUE(waitForIdle(view));
    };
    const RowIndices all = {0, 1, 2, 3, 4, 5};
    auto expectOrder = [&](std::vector<SortKey> keys) {
        EXPECT_EQ(view.state().query.sortKeys, keys);
        EXPECT_EQ(*view.state().displayedRows.materialized(), sortedRowIndicesByKeys(*view.state().dataset, all, keys));
    };

    click(1);                     // carrier
    click(2, Qt::ShiftModifier);  // then cost
    expectOrder({{0, true}, {1, true}});
    EXPECT_EQ(*view.state().displayedRows.materialized(), (RowIndices{3, 4, 1, 2, 0, 5}));
    click(2, Qt::ShiftModifier);  // cost flips, carrier stays first
    click(3, Qt::ShiftModifier);  // then id
    expectOrder({{0, true}, {1, false}, {2, true}});
    EXPECT_TRUE(header->shownTitle(1).tail.endsWith(QString::fromUtf8("\u25B21")));
    EXPECT_TRUE(header->shownTitle(2).tail.endsWith(QString::fromUtf8("\u25BC2")));
    EXPECT_TRUE(header->shownTitle(3).tail.endsWith(QString::fromUtf8("\u25B23")));

    click(2);  // a plain click: cost alone, ascending, and no more numbers
    expectOrder({{1, true}});
    EXPECT_TRUE(header->shownTitle(2).tail.endsWith(QString::fromUtf8("\u25B2")));
    EXPECT_FALSE(header->shownTitle(1).tail.contains(QString::fromUtf8("\u25B2")));
    click(2);  // and again: descending
    expectOrder({{1, false}});
}
