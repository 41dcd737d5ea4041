// Column filters in the window: a chip made from the header menu's "Filter…" popover, from a
// cell's "Filter to This Value" / "Exclude This Value", edited from the chip, removed with its ×
// and with "Clear Filters"; the rows, the status bar and the search follow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QStyleOptionViewItem>

#include "ContentViewTestSupport.h"
#include "HeaderMenu.h"
#include "app/inspector/ColumnInspectorView.h"
#include "app/inspector/HistogramChart.h"
#include "app/inspector/TopValuesList.h"
#include "app/table/FilterBar.h"
#include "app/table/FilterPopover.h"
#include "app/table/TableWorkspaceView.h"
#include "app/window/ContentView.h"
#include "support/TempDir.h"
#include "ui/Localization.h"

namespace {
// Gives dataset row indices from zero, which for the cities file are 0 Berlin, 1 Oslo, 2 Bern and
// 3 Lisbon. The result of materialized() is dereferenced unchecked, so call this only once the
// view is idle with a dataset loaded.
RowIndices rowsOf(const ContentView& view) { return *view.state().displayedRows.materialized(); }

// Gives each test its own shown window with the cities file loaded and idle. Tests act through
// real widgets and then wait for idle before reading rows or chips, because filtering finishes
// after the click returns.
class FilterBarTest : public ::testing::Test {
protected:
    // The window needs a real size and must be shown, since the tests click at computed positions
    // and check isVisible(). A failed ASSERT here keeps the test body from running, so the tests
    // can use table and bar without checking them.
    void SetUp() override {
        view.resize(1100, 700);
        view.show();
        view.loadFile(QUrl::fromLocalFile(QString::fromStdString(dir.write("cities.csv", kCities))));
        ASSERT_TRUE(waitForIdle(view));
        table = view.findChild<TableWorkspaceView*>();
        bar = view.findChild<FilterBar*>();
        ASSERT_TRUE(table && bar);
    }
    // Work started by a test's last action must finish before the window is destroyed.
    void TearDown() override { EXPECT_TRUE(waitForIdle(view)); }

    // The header's context menu on table column `column`, and its item named `action`.
    void chooseFromHeaderMenu(int column, const char* action) {
        // The leading :: picks the shared free function; without it the name would find this
        // member, which hides it. A failed ASSERT leaves only this helper, and the calling test
        // goes on, marked as failed.
        ASSERT_TRUE(::chooseFromHeaderMenu(table->tableView()->horizontalHeader(), column, action)) << action;
    }

    // The cell menu's item `action` for table row `row`, column `column`.
    void chooseFromCellMenu(int row, int column, const char* action) {
        QTableView* tableView = table->tableView();
        // Five pixels inside the cell's top left corner. The row is a position among the displayed
        // rows, not a dataset row, and column 0 is the row number, so city is column 1.
        const QPoint at(tableView->columnViewportPosition(column) + 5, tableView->rowViewportPosition(row) + 5);
        QMenu menu;
        table->populateContextMenu(&menu, at);
        // Looked up by object name, so the test does not depend on the menu's translated text. The
        // menu is never opened; its action is triggered directly while the menu is still in scope.
        QAction* item = menu.findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_TRUE(item);
        item->trigger();
    }

    // Searches the bar anew on each call. Call it again after a filter change instead of keeping
    // the widgets from an earlier call.
    QList<QWidget*> chips() const { return bar->findChildren<QWidget*>(QStringLiteral("filterChip")); }

    // Declared before the view so that it is destroyed after it, and the directory object outlives
    // the window that reads from it.
    TempDir dir;
    ContentView view;
    // Both pointers are found inside the view, which owns the widgets; the fixture never deletes
    // them.
    TableWorkspaceView* table = nullptr;
    FilterBar* bar = nullptr;
};
}  // namespace

TEST_F(FilterBarTest, HeaderMenuPopoverAddsAChipThatFiltersTheRows) {
    // With no filters the bar takes no place in the window; it appears with the first chip.
    EXPECT_FALSE(bar->isVisible());
    chooseFromHeaderMenu(2, "filterColumnAction");  // table column 2 is "population" (0 is the row number)
    auto* popover = view.findChild<FilterPopover*>();
    ASSERT_TRUE(popover);
    auto* op = popover->findChild<QComboBox*>(QStringLiteral("filterOperator"));
    // The entry is found by its localized text, so its position in the list does not matter.
    // findText gives -1 for a missing entry, which would leave nothing selected.
    op->setCurrentIndex(op->findText(Localization::text("filter.op.between")));
    auto* apply = popover->findChild<QPushButton*>(QStringLiteral("filterApply"));
    EXPECT_FALSE(apply->isEnabled());  // no bounds yet
    QTest::keyClicks(popover->findChild<QLineEdit*>(QStringLiteral("filterValue")), "500000");
    QTest::keyClicks(popover->findChild<QLineEdit*>(QStringLiteral("filterUpperValue")), "1e6");
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));

    // Bern's 134000 lies below the range and Berlin above it, which leaves Oslo and Lisbon. The
    // upper bound was typed as 1e6, so this also needs exponent notation to be read as a number.
    EXPECT_EQ(rowsOf(view), (RowIndices{1, 3}));
    ASSERT_EQ(chips().size(), 1);
    EXPECT_TRUE(bar->isVisible());
    // The chip repeats the bounds as they were typed: 1e6 is not rewritten as 1000000.
    EXPECT_EQ(
        chips().front()->findChild<QToolButton*>(QStringLiteral("filterChipEdit"))->text(),
        QStringLiteral("population · ") + Localization::text("filter.op.between") + QStringLiteral(" · 500000 – 1e6"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("rowCountLabel"))->text(),
              Localization::countFormat("status.filtered_rows", 4, {QStringLiteral("2"), QStringLiteral("4")}));

    // A text column offers no ordered operators.
    chooseFromHeaderMenu(1, "filterColumnAction");
    // The first popover may still be a child of the window, so the last one found is taken as the
    // one just opened.
    auto* textPopover = view.findChildren<FilterPopover*>().last();
    EXPECT_EQ(textPopover->findChild<QComboBox*>(QStringLiteral("filterOperator"))
                  ->findText(Localization::text("filter.op.lt")),
              -1);
    // Closes the popover without applying anything.
    textPopover->reject();
}

TEST_F(FilterBarTest, CellMenuChipsCombineWithTheSearchAndAreEditedAndRemoved) {
    chooseFromCellMenu(1, 1, "excludeValueAction");  // city is not "Oslo"
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 2, 3}));
    view.setSearchQuery(QStringLiteral("ber"));
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 2}));
    // The displayed rows are now {0, 2}, so displayed row 1 is dataset row 2. Table column 3 is
    // dataset column 2, the code.
    chooseFromCellMenu(1, 3, "filterToValueAction");  // the displayed row 1 is Bern, code 003
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{2}));
    ASSERT_EQ(chips().size(), 2);

    // Editing the second chip through its popover: code starts with "00".
    QTest::mouseClick(chips()[1]->findChild<QToolButton*>(QStringLiteral("filterChipEdit")), Qt::LeftButton);
    auto* popover = view.findChild<FilterPopover*>();
    ASSERT_TRUE(popover);
    auto* op = popover->findChild<QComboBox*>(QStringLiteral("filterOperator"));
    op->setCurrentIndex(op->findText(Localization::text("filter.op.starts_with")));
    auto* value = popover->findChild<QLineEdit*>(QStringLiteral("filterValue"));
    // The popover opens filled from the chip, and changing the operator keeps the value already
    // there.
    EXPECT_EQ(value->text(), QStringLiteral("003"));
    value->setText(QStringLiteral("00"));
    QTest::mouseClick(popover->findChild<QPushButton*>(QStringLiteral("filterApply")), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    // Codes 001 and 003 both start with "00", so Berlin returns beside Bern.
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 2}));
    // Still two filters: applying the edit replaced the chip's filter and did not add a third.
    EXPECT_EQ(view.state().query.columnFilters.size(), 2u);

    // × removes one chip; "Clear Filters" the rest; the search stays.
    QTest::mouseClick(chips()[0]->findChild<QToolButton*>(QStringLiteral("filterChipRemove")), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(view.state().query.columnFilters.size(), 1u);
    // Oslo is no longer excluded but stays out, because it does not contain "ber".
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 2}));
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("clearFiltersButton")), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_TRUE(view.state().query.columnFilters.empty());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 2}));
}

TEST_F(FilterBarTest, ANewFileStartsWithoutFilters) {
    chooseFromCellMenu(0, 1, "filterToValueAction");
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{0}));
    // The contents are the same under another name, so the filter must go because the file is a
    // different one, not because its columns differ.
    view.loadFile(QUrl::fromLocalFile(QString::fromStdString(dir.write("other.csv", kCities))));
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_TRUE(view.state().query.columnFilters.empty());
    EXPECT_EQ(view.state().displayedRows.size(), 4);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(FilterBarTest, InspectorTopValueAndHistogramClicksFilter) {
    // selectColumn counts dataset columns, so city is 0 here, while it is column 1 in the table
    // and its menus.
    view.selectColumn(0);  // city: four distinct values
    ASSERT_TRUE(waitForIdle(view));
    auto* inspector = view.findChild<ColumnInspectorView*>();
    TopValuesList* top = inspector->topValuesList();
    ASSERT_TRUE(top->isVisible());
    // Alt-click excludes, a plain click filters to the value.
    QTest::mouseClick(top, Qt::LeftButton, Qt::AltModifier, top->rowRect(0).center().toPoint());
    ASSERT_TRUE(waitForIdle(view));
    ASSERT_EQ(view.state().query.columnFilters.size(), 1u);
    EXPECT_EQ(view.state().query.columnFilters[0].op, FilterOperator::notEquals);
    // The four cities are distinct, so excluding one value removes exactly one row.
    EXPECT_EQ(view.state().displayedRows.size(), 3);
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("clearFiltersButton")), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));

    view.selectColumn(1);  // population: numbers, with a histogram
    ASSERT_TRUE(waitForIdle(view));
    HistogramChart* histogram = inspector->histogramChart();
    ASSERT_TRUE(histogram->isVisible());
    // Two pixels in from the bottom left corner stays inside the bar area and hits the first bin
    // near its base.
    QTest::mouseClick(histogram, Qt::LeftButton, {}, histogram->barArea().bottomLeft().toPoint() + QPoint(2, -2));
    ASSERT_TRUE(waitForIdle(view));
    // One chip for the bin: from its lower bound to just below its upper one.
    ASSERT_EQ(view.state().query.columnFilters.size(), 1u);
    EXPECT_EQ(view.state().query.columnFilters[0].op, FilterOperator::between);
    // The leading '<' marks the upper bound as exclusive, so a value on the edge between two bins
    // is not matched by the lower one.
    EXPECT_TRUE(view.state().query.columnFilters[0].upperValue.starts_with('<'));
    // The first bin starts at the smallest population, 134000 (Bern).
    const RowIndices rows = rowsOf(view);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 2), rows.end());
    EXPECT_LT(rows.size(), 4u);

    // Alt-click excludes the bin's range with one chip.
    QTest::mouseClick(bar->findChild<QPushButton*>(QStringLiteral("clearFiltersButton")), Qt::LeftButton);
    // The cleared filter has to settle before the second click, so that the histogram is hit in
    // the same state as the first time and gives the same bin.
    ASSERT_TRUE(waitForIdle(view));
    QTest::mouseClick(histogram, Qt::LeftButton, Qt::AltModifier,
                      histogram->barArea().bottomLeft().toPoint() + QPoint(2, -2));
    ASSERT_TRUE(waitForIdle(view));
    ASSERT_EQ(view.state().query.columnFilters.size(), 1u);
    const ColumnFilter& excluded = view.state().query.columnFilters[0];
    EXPECT_EQ(excluded.op, FilterOperator::notBetween);
    EXPECT_EQ(excluded.value, "134000");
    EXPECT_TRUE(excluded.upperValue.starts_with('<')) << excluded.upperValue;
    const RowIndices kept = rowsOf(view);
    EXPECT_EQ(std::find(kept.begin(), kept.end(), 2), kept.end()) << "Bern is in the first bin";
    // The two clicks split the four rows: the kept and the excluded sets share none and leave none
    // out.
    EXPECT_EQ(kept.size() + rows.size(), 4u) << "exactly the rows the plain click kept are gone";
}

namespace {
// The open popover's checklist once its count is back, or null when it offers none.
QTreeWidget* checklistOf(FilterPopover* popover) {
    auto* list = popover->findChild<QTreeWidget*>(QStringLiteral("filterValueList"));
    auto* counting = popover->findChild<QLabel*>(QStringLiteral("filterValueCounting"));
    // The wait ends when the list appears or the counting label goes away. isVisibleTo asks about
    // visibility within the popover, so it does not depend on the popover itself being on screen.
    // A timeout gives null too.
    if (!QTest::qWaitFor([&] { return list->isVisibleTo(popover) || !counting->isVisibleTo(popover); })) return nullptr;
    return list->isVisibleTo(popover) ? list : nullptr;
}

// Joins each value with its count, as in "Lisbon 1". Items hidden by the search are skipped, since
// the search hides items and leaves them in the list.
QStringList shownValues(QTreeWidget* list) {
    QStringList values;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (!list->topLevelItem(row)->isHidden())
            values << list->topLevelItem(row)->text(0) + QStringLiteral(" ") + list->topLevelItem(row)->text(1);
    return values;
}

void chooseOperator(FilterPopover* popover, const char* key) {
    auto* op = popover->findChild<QComboBox*>(QStringLiteral("filterOperator"));
    op->setCurrentIndex(op->findText(Localization::text(key)));
}

// Clicks the check box of the checklist's item showing `value`.
void clickValue(QTreeWidget* list, const QString& value) {
    // An exact match keeps "Bern" apart from "Berlin"; anything but one hit would make the click
    // ambiguous.
    const QList<QTreeWidgetItem*> found = list->findItems(value, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << value.toStdString();
    // Must come before visualItemRect: the rectangle of an item scrolled out of sight lies outside
    // the viewport, and the click would miss it.
    list->scrollToItem(found.front());
    const QRect row = list->visualItemRect(found.front());
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = row;
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    // Asks the style where it draws the check box, because the place differs between styles. If
    // the style gives no valid rectangle, the click goes 8 pixels in from the row's left edge at
    // half its height.
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      box.isValid() ? box.center() : row.topLeft() + QPoint(8, row.height() / 2));
}
}  // namespace

TEST_F(FilterBarTest, OneOfOffersASearchableChecklistOfTheShownValuesWithCounts) {
    view.setSearchQuery(QStringLiteral("o"));  // Oslo, Lisbon: the count covers the rows shown
    ASSERT_TRUE(waitForIdle(view));
    chooseFromHeaderMenu(1, "filterColumnAction");
    auto* popover = view.findChild<FilterPopover*>();
    ASSERT_TRUE(popover);
    chooseOperator(popover, "filter.op.one_of");
    QTreeWidget* list = checklistOf(popover);
    ASSERT_TRUE(list);
    EXPECT_FALSE(popover->findChild<QLineEdit*>(QStringLiteral("filterValue"))->isVisible());
    // Lisbon comes first although Oslo is the earlier row, so the list is not in file order.
    EXPECT_EQ(shownValues(list), (QStringList{"Lisbon 1", "Oslo 1"}));
    view.setSearchQuery(QString());
    ASSERT_TRUE(waitForIdle(view));
    popover->reject();

    chooseFromHeaderMenu(1, "filterColumnAction");
    popover = view.findChildren<FilterPopover*>().last();
    chooseOperator(popover, "filter.op.one_of");
    list = checklistOf(popover);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->topLevelItemCount(), 4);
    auto* apply = popover->findChild<QPushButton*>(QStringLiteral("filterApply"));
    EXPECT_FALSE(apply->isEnabled());  // nothing checked yet
    // Typed in capitals to show that the checklist's search ignores case.
    QTest::keyClicks(popover->findChild<QLineEdit*>(QStringLiteral("filterValueSearch")), "BER");
    EXPECT_EQ(shownValues(list), (QStringList{"Berlin 1", "Bern 1"}));
    clickValue(list, QStringLiteral("Berlin"));
    clickValue(list, QStringLiteral("Bern"));
    ASSERT_TRUE(apply->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 2}));
    ASSERT_EQ(chips().size(), 1);
    EXPECT_EQ(chips().front()->findChild<QToolButton*>(QStringLiteral("filterChipEdit"))->text(),
              QStringLiteral("city · ") + Localization::text("filter.op.one_of") + QStringLiteral(" · Berlin, Bern"));

    // Edited from its chip, the list holds the values the other filters leave, not only its own.
    QTest::mouseClick(chips().front()->findChild<QToolButton*>(QStringLiteral("filterChipEdit")), Qt::LeftButton);
    popover = view.findChildren<FilterPopover*>().last();
    list = checklistOf(popover);
    ASSERT_TRUE(list);
    // The column's own filter is left out of the count; otherwise only Berlin and Bern would be
    // offered and Oslo could not be added.
    EXPECT_EQ(list->topLevelItemCount(), 4);
    QStringList checked;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        if (list->topLevelItem(row)->checkState(0) == Qt::Checked) checked << list->topLevelItem(row)->text(0);
    EXPECT_EQ(checked, (QStringList{"Berlin", "Bern"}));
    // A click toggles the box, so this unchecks Bern and the next one checks Oslo, leaving Berlin
    // and Oslo, rows 0 and 1.
    clickValue(list, QStringLiteral("Bern"));
    clickValue(list, QStringLiteral("Oslo"));
    QTest::mouseClick(popover->findChild<QPushButton*>(QStringLiteral("filterApply")), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_EQ(rowsOf(view), (RowIndices{0, 1}));
}

TEST_F(FilterBarTest, OneOfKeepsTheTypedListForColumnsOfManyValues) {
    std::string csv = "id,kind\n";
    // The <= writes one row more than the limit, each with its own id, so the id column has just
    // one distinct value too many for a checklist.
    for (int i = 0; i <= static_cast<int>(FilterPopover::kChecklistLimit); ++i)
        csv += "v" + std::to_string(i) + "," + (i % 2 ? "odd" : "even") + "\n";
    view.loadFile(QUrl::fromLocalFile(QString::fromStdString(dir.write("many.csv", csv))));
    ASSERT_TRUE(waitForIdle(view));
    chooseFromHeaderMenu(1, "filterColumnAction");
    auto* popover = view.findChild<FilterPopover*>();
    ASSERT_TRUE(popover);
    chooseOperator(popover, "filter.op.one_of");
    EXPECT_EQ(checklistOf(popover), nullptr);
    auto* value = popover->findChild<QLineEdit*>(QStringLiteral("filterValue"));
    EXPECT_TRUE(value->isVisible());
    QTest::keyClicks(value, "v1, v7");
    QTest::mouseClick(popover->findChild<QPushButton*>(QStringLiteral("filterApply")), Qt::LeftButton);
    ASSERT_TRUE(waitForIdle(view));
    // The typed text is split at the comma and the space after it is dropped. Since row i holds
    // the id "v" plus i, v1 and v7 are rows 1 and 7.
    EXPECT_EQ(rowsOf(view), (RowIndices{1, 7}));
}

TEST_F(FilterBarTest, AnOlderCountNeverReplacesANewerOne) {
    // Built directly instead of through the menu, so that the test supplies the value counters
    // itself.
    FilterPopover popover(*view.state().dataset, ColumnFilter{0, FilterOperator::oneOf, {}, {}, {}}, &view);
    auto* list = popover.findChild<QTreeWidget*>(QStringLiteral("filterValueList"));
    // Makes a counter that reports a single value with count 1. Only the pointer is captured,
    // which is enough because the string literals outlive the delayed call.
    const auto counter = [](const char* value) {
        return [value] { return std::optional<std::vector<ValueCount>>(std::vector<ValueCount>{{value, 1}}); };
    };
    TestRunGate gate;
    gate.hold(QStringLiteral("values"), TestRunGate::Stage::done);
    popover.setValueCounter(counter("older"));
    // The first count must be held before the second is started, so that run 1 is surely the older
    // and run 2 the newer.
    ASSERT_TRUE(gate.waitUntilHeld(QStringLiteral("values"), 1));
    popover.setValueCounter(counter("newer"));  // the rows changed: count again
    gate.release(QStringLiteral("values"), 1);
    ASSERT_TRUE(gate.waitUntilHeld(QStringLiteral("values"), 2));
    QTest::qWait(50);  // the older result has come back meanwhile, and was dropped
    // Run 1 has been released while run 2 is still held, so a visible list here could only have
    // come from the older count.
    EXPECT_FALSE(list->isVisibleTo(&popover));
    gate.release(QStringLiteral("values"), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisibleTo(&popover); }));
    EXPECT_EQ(shownValues(list), (QStringList{"newer 1"}));
}
