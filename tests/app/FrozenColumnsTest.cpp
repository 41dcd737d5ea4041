// Frozen columns on real widgets: the header menu freezes the row numbers and the leading shown
// columns in a second view laid over the table, which follows the table's scrolling, widths,
// order, hiding, sort marks and selection, and the table follows it back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "HeaderMenu.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableWorkspaceView.h"
#include "engine/formats/TabularEngine.h"

namespace {
// Twelve columns c0 … c11 of `rows` rows, read as if from the file at `path`.
DatasetPtr wideTable(int rows, int columns = 12, const std::string& path = "/data/wide.csv") {
    std::string csv;
    for (int c = 0; c < columns; ++c) csv += (c ? "," : "") + std::string("c") + std::to_string(c);
    csv += "\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) csv += (c ? "," : "") + std::string("r") + std::to_string(r);
        csv += "\n";
    }
    return TabularEngine::loadData(ByteBuffer::copyOf(csv), path, "wide.csv", TabularFormat::csv);
}

struct FrozenTable {
    explicit FrozenTable(DatasetPtr data) : dataset(std::move(data)) {
        view.resize(900, 400);
        view.setState(dataset, RowSelection::allRows(dataset->rowCount()), 1, std::nullopt, std::nullopt, true);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The overlay's shown sections in shown order.
    std::vector<int> frozenSections() const {
        std::vector<int> sections;
        const QHeaderView* header = view.frozenTableView()->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical)) sections.push_back(logical);
        }
        return sections;
    }

    DatasetPtr dataset;
    TableWorkspaceView view;
};
}  // namespace

TEST(FrozenColumns, HeaderMenuFreezesLeadingColumnsThatStayWhileTheRestScroll) {
    FrozenTable shown(wideTable(3000));
    TableWorkspaceView& view = shown.view;
    QTableView* table = view.tableView();
    QHeaderView* header = table->horizontalHeader();
    EXPECT_EQ(view.frozenTableView(), nullptr);

    ASSERT_TRUE(chooseFromHeaderMenu(header, 2, "freezeColumnsAction"));
    EXPECT_EQ(view.frozenColumnCount(), 2);
    QTableView* overlay = view.frozenTableView();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(shown.frozenSections(), (std::vector<int>{0, 1, 2}));
    const int frozenWidth = header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2);
    EXPECT_EQ(overlay->width(), frozenWidth);
    EXPECT_EQ(overlay->height(), header->height() + table->viewport()->height());

    // Sideways the table scrolls under the overlay, whose columns stay.
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    EXPECT_GT(table->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(overlay->columnViewportPosition(1), header->sectionSize(0));
    // A scrolling cell brought into view comes out from under the frozen columns; a frozen one
    // does not scroll sideways.
    table->scrollTo(view.model()->index(0, 3));
    EXPECT_GE(table->visualRect(view.model()->index(0, 3)).left(), frozenWidth);
    const int sideways = table->horizontalScrollBar()->value();
    table->scrollTo(view.model()->index(2000, 1));
    EXPECT_EQ(table->horizontalScrollBar()->value(), sideways);

    // The cell menu at a frozen cell is about that cell, not the one scrolled under it.
    std::vector<ColumnFilter> filtered;
    QObject::connect(&view, &TableWorkspaceView::filterRequested,
                     [&](const ColumnFilter& filter) { filtered.push_back(filter); });
    QMenu menu;
    view.populateContextMenu(&menu, QPoint(overlay->columnViewportPosition(1) + 5, table->rowViewportPosition(3) + 5));
    QAction* only = menu.findChild<QAction*>(QStringLiteral("filterToValueAction"));
    ASSERT_NE(only, nullptr);
    only->trigger();
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered.front().column, 0);
    EXPECT_EQ(filtered.front().value, "r3");

    // Vertical scrolling goes both ways, row for row.
    table->verticalScrollBar()->setValue(24 * 500);
    EXPECT_EQ(overlay->verticalScrollBar()->value(), 24 * 500);
    EXPECT_EQ(overlay->rowAt(0), table->rowAt(0));
    overlay->verticalScrollBar()->setValue(24 * 1200);
    EXPECT_EQ(table->verticalScrollBar()->value(), 24 * 1200);
    QWheelEvent wheel(QPointF(20, 60), overlay->viewport()->mapToGlobal(QPointF(20, 60)), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay->viewport(), &wheel);
    EXPECT_GT(table->verticalScrollBar()->value(), 24 * 1200);
    EXPECT_EQ(table->verticalScrollBar()->value(), overlay->verticalScrollBar()->value());

    // One selection: a click on a frozen cell selects the row in both views and selects its column.
    QSignalSpy selected(&view, &TableWorkspaceView::selectColumnRequested);
    const int row = overlay->rowAt(overlay->viewport()->height() / 2);
    QTest::mouseClick(overlay->viewport(), Qt::LeftButton, {},
                      QPoint(overlay->columnViewportPosition(2) + 5, overlay->rowViewportPosition(row) + 5));
    EXPECT_EQ(table->currentIndex().row(), row);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(row, {}));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().front().toInt(), 1);

    // Widths follow both ways; the overlay widens with them.
    header->resizeSection(1, 200);
    EXPECT_EQ(overlay->horizontalHeader()->sectionSize(1), 200);
    overlay->horizontalHeader()->resizeSection(2, 150);
    EXPECT_EQ(header->sectionSize(2), 150);
    EXPECT_EQ(overlay->width(), header->sectionSize(0) + 200 + 150);

    // The sort arrow shows in the overlay's header, and its clicks sort like the table's.
    view.setState(shown.dataset, RowSelection::allRows(shown.dataset->rowCount()), 1, std::nullopt, 1, false);
    EXPECT_EQ(overlay->horizontalHeader()->sortIndicatorSection(), 2);
    EXPECT_EQ(overlay->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QSignalSpy sorted(&view, &TableWorkspaceView::sortColumnRequested);
    QHeaderView* frozenHeader = overlay->horizontalHeader();
    QTest::mouseClick(frozenHeader->viewport(), Qt::LeftButton, {},
                      QPoint(frozenHeader->sectionViewportPosition(1) + 10, frozenHeader->height() / 2));
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_EQ(sorted.front().front().toInt(), 0);

    // "Unfreeze Columns" from the overlay's own header.
    ASSERT_TRUE(chooseFromHeaderMenu(frozenHeader, 1, "unfreezeColumnsAction"));
    EXPECT_EQ(view.frozenColumnCount(), 0);
    EXPECT_EQ(view.frozenTableView(), nullptr);
}

TEST(FrozenColumns, MovesHidesAndReloadsKeepTheCountOfLeadingShownColumns) {
    FrozenTable shown(wideTable(50));
    TableWorkspaceView& view = shown.view;
    QHeaderView* header = view.tableView()->horizontalHeader();
    view.setFrozenColumnCount(2);
    EXPECT_EQ(shown.frozenSections(), (std::vector<int>{0, 1, 2}));

    // A column moved to the front is frozen and pushes the last frozen one out.
    header->moveSection(header->visualIndex(6), 1);
    EXPECT_EQ(shown.frozenSections(), (std::vector<int>{0, 6, 1}));
    // A hidden frozen column gives its place to the next shown one.
    view.hideColumn(0);  // section 1
    EXPECT_EQ(shown.frozenSections(), (std::vector<int>{0, 6, 2}));
    EXPECT_EQ(view.frozenColumnCount(), 2);
    // "Freeze Columns Up to Here" counts shown columns only: section 3 is the third shown one.
    ASSERT_TRUE(chooseFromHeaderMenu(header, 3, "freezeColumnsAction"));
    EXPECT_EQ(view.frozenColumnCount(), 3);
    EXPECT_EQ(shown.frozenSections(), (std::vector<int>{0, 6, 2, 3}));
    // Hidden straight on the header (the column chooser's way), the overlay catches up at once.
    header->setSectionHidden(2, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.frozenSections() == std::vector<int>{0, 6, 3, 4}; }));
    header->setSectionHidden(2, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.frozenSections() == std::vector<int>{0, 6, 2, 3}; }));
    // More than are shown clamps to those shown.
    view.setFrozenColumnCount(40);
    EXPECT_EQ(view.frozenColumnCount(), 11);

    // The same file read again keeps the count; with fewer columns it clamps; another file starts unfrozen.
    view.setFrozenColumnCount(3);
    view.setState(wideTable(50), RowSelection::allRows(50), 2, std::nullopt, std::nullopt, true);
    EXPECT_EQ(view.frozenColumnCount(), 3);
    EXPECT_EQ(shown.frozenSections(), (std::vector<int>{0, 1, 2, 3}));  // file order again
    view.setState(wideTable(50, 2), RowSelection::allRows(50), 3, std::nullopt, std::nullopt, true);
    EXPECT_EQ(view.frozenColumnCount(), 2);
    view.setState(wideTable(50, 12, "/data/other.csv"), RowSelection::allRows(50), 4, std::nullopt, std::nullopt, true);
    EXPECT_EQ(view.frozenColumnCount(), 0);
    EXPECT_EQ(view.frozenTableView(), nullptr);
}

TEST(FrozenColumns, FollowTheRowBarThroughListsLongerThanTheModelsWindow) {
    FrozenTable shown(wideTable(1000));
    TableWorkspaceView& view = shown.view;
    view.setWindowLimitForTesting(100);
    view.setFrozenColumnCount(1);
    QTableView* table = view.tableView();
    QTableView* overlay = view.frozenTableView();
    ASSERT_NE(overlay, nullptr);
    const auto lastRow = [](QTableView* shownIn) { return shownIn->rowAt(shownIn->viewport()->height() - 1); };
    view.rowScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view.model()->datasetRow(lastRow(overlay)), 999);
    EXPECT_EQ(overlay->verticalScrollBar()->value(), table->verticalScrollBar()->value());
    view.rowScrollBar()->setValue(400);
    EXPECT_EQ(view.model()->datasetRow(overlay->rowAt(0)), 400);
    EXPECT_EQ(overlay->rowAt(0), table->rowAt(0));
}

TEST(FrozenColumns, AFrozenCurrentCellShowsTheFocusRingWhileTheTableHasTheKeyboard) {
    FrozenTable shown(wideTable(20));
    TableWorkspaceView& view = shown.view;
    view.setFrozenColumnCount(1);
    QTableView* table = view.tableView();
    QTableView* overlay = view.frozenTableView();
    ASSERT_NE(overlay, nullptr);
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    table->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->hasFocus(); }));
    // Current without being selected, so the ring's colour stands out from the row's.
    const QModelIndex frozenCell = view.model()->index(2, 1);
    table->selectionModel()->setCurrentIndex(frozenCell, QItemSelectionModel::NoUpdate);
    const auto paintCell = [&] { return overlay->viewport()->grab(overlay->visualRect(frozenCell)).toImage(); };
    const QImage withRing = paintCell();
    table->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !table->hasFocus(); }));
    const QImage without = paintCell();
    // The ring runs round the cell: its top line differs along most of the width.
    int changed = 0;
    for (int x = 0; x < withRing.width(); ++x)
        for (int y = 0; y < 3; ++y)
            if (withRing.pixelColor(x, y) != without.pixelColor(x, y)) {
                ++changed;
                break;
            }
    EXPECT_GT(changed, withRing.width() / 2);
}
