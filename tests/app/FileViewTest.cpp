// A file's view kept across windows: chips, hidden, moved and frozen columns, widths and sort keys come
// back when the same file opens in a fresh window, not when its header row changed; View ▸ Reset
// View returns to the first view and forgets the stored one; the store keeps the newest files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "ContentViewTestSupport.h"
#include "HeaderMenu.h"
#include "IsolatedSettings.h"
#include "app/shell/GridwrenApp.h"
#include "app/table/FilterBar.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableWorkspaceView.h"
#include "app/window/FileViewKeeper.h"
#include "app/window/FileViewStore.h"
#include "support/TempDir.h"
#include "ui/Localization.h"

namespace {
QUrl urlOf(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

QHeaderView* headerOf(const ContentView& view) {
    return view.findChild<TableWorkspaceView*>()->tableView()->horizontalHeader();
}

QPoint sectionPoint(QHeaderView* header, int section) {
    return {header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2};
}

// The header's sections in shown order, and which are hidden.
std::vector<int> shownOrder(QHeaderView* header) {
    std::vector<int> order;
    for (int visual = 0; visual < header->count(); ++visual) order.push_back(header->logicalIndex(visual));
    return order;
}
std::vector<bool> hiddenSections(QHeaderView* header) {
    std::vector<bool> hidden;
    for (int section = 0; section < header->count(); ++section) hidden.push_back(header->isSectionHidden(section));
    return hidden;
}

// Makes the view of `view`'s file: city is not Oslo, code hidden, population first, city 300
// wide, the first shown column frozen, sorted by population descending and then by city.
void makeView(ContentView& view) {
    auto* table = view.findChild<TableWorkspaceView*>();
    QTableView* tableView = table->tableView();
    QMenu cellMenu;
    table->populateContextMenu(&cellMenu,
                               QPoint(tableView->columnViewportPosition(1) + 5, tableView->rowViewportPosition(1) + 5));
    cellMenu.findChild<QAction*>(QStringLiteral("excludeValueAction"))->trigger();
    QHeaderView* header = headerOf(view);
    ASSERT_TRUE(chooseFromHeaderMenu(header, 3, "hideColumnAction"));
    header->moveSection(header->visualIndex(2), 1);                       // as dropping a dragged header does
    header->resizeSection(1, 300);                                        // as dragging its edge does
    ASSERT_TRUE(chooseFromHeaderMenu(header, 2, "freezeColumnsAction"));  // population, now shown first
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionPoint(header, 2));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sectionPoint(header, 2));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::ShiftModifier, sectionPoint(header, 1));
    ASSERT_TRUE(waitForIdle(view));
}

const std::vector<ColumnFilter> kChips = {ColumnFilter{0, FilterOperator::notEquals, "Oslo", {}, {}}};
const std::vector<SortKey> kSort = {SortKey{1, false}, SortKey{0, true}};
}  // namespace

TEST(FileViews, AFileOpensAgainAsLeftUntilItsHeaderChangesAndResetViewForgetsIt) {
    TempDir dir;
    IsolatedSettings settings(dir.path() / "config");
    const std::string path = dir.write("cities.csv", kCities);
    {
        ContentView first;
        first.resize(1100, 700);
        first.show();
        first.loadFile(urlOf(path));
        ASSERT_TRUE(waitForIdle(first));
        makeView(first);
        EXPECT_EQ(first.state().query.columnFilters, kChips);
        EXPECT_EQ(first.state().query.sortKeys, kSort);
    }  // the window closes with its view written

    // Another header row: the stored view is not for this file.
    dir.write("cities.csv", "town,population,code\nBerlin,3645000,001\n");
    {
        ContentView changed;
        changed.loadFile(urlOf(path));
        ASSERT_TRUE(waitForIdle(changed));
        EXPECT_TRUE(changed.state().query.columnFilters.empty());
        EXPECT_TRUE(changed.state().query.sortKeys.empty());
        EXPECT_EQ(hiddenSections(headerOf(changed)), (std::vector<bool>{false, false, false, false}));
    }

    dir.write("cities.csv", kCities);
    GridwrenApp app;
    app.setStartupSteps({});
    app.openURLs({urlOf(path)});
    ContentView& view = *app.window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.state().dataset && view.isIdle(); }));
    QHeaderView* header = headerOf(view);
    EXPECT_EQ(view.state().query.columnFilters, kChips);
    EXPECT_EQ(view.state().query.sortKeys, kSort);
    EXPECT_EQ(*view.state().displayedRows.materialized(), (RowIndices{0, 3, 2}));
    EXPECT_EQ(view.findChild<FilterBar*>()->findChildren<QWidget*>(QStringLiteral("filterChip")).size(), 1);
    EXPECT_EQ(shownOrder(header), (std::vector<int>{0, 2, 1, 3}));
    EXPECT_EQ(hiddenSections(header), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(header->sectionSize(1), 300);
    EXPECT_EQ(view.findChild<TableWorkspaceView*>()->frozenColumnCount(), 1);

    // View ▸ Reset View.
    QAction* reset = nullptr;
    for (QAction* menu : view.menuBar()->actions()) {
        if (menu->text() != QStringLiteral("View")) continue;
        for (QAction* item : menu->menu()->actions())
            if (item->text() == Localization::text("menu.reset_view")) reset = item;
    }
    ASSERT_TRUE(reset && reset->isEnabled());
    reset->trigger();
    ASSERT_TRUE(waitForIdle(view));
    EXPECT_TRUE(view.state().query.columnFilters.empty());
    EXPECT_TRUE(view.state().query.sortKeys.empty());
    EXPECT_EQ(view.state().displayedRows.size(), 4);
    EXPECT_EQ(shownOrder(header), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(hiddenSections(header), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(header->sectionSize(1), RowTableModel::initialWidth(QStringLiteral("city")));
    EXPECT_EQ(view.findChild<TableWorkspaceView*>()->frozenColumnCount(), 0);
    QTest::qWait(2 * FileViewKeeper::writeDelayMs);
    EXPECT_FALSE(FileViewStore().find(*FileViewStore::identityOf(*view.state().dataset)));
}

TEST(FileViews, TheStoreKeepsTheNewestFilesAndEveryPartOfAView) {
    TempDir dir;
    IsolatedSettings settings(dir.path() / "config");
    FileView view;
    view.filters = {ColumnFilter{2, FilterOperator::notBetween, "10", "<20.5", {}},
                    ColumnFilter{1, FilterOperator::oneOf, {}, {}, {"a", "b,c"}}};
    view.sortKeys = {SortKey{2, false}};
    view.columns = ColumnLayout{{2, 0, 1}, {1}, {{0, 250}}, 2};
    EXPECT_EQ(FileView::fromJson(view.toJson()), view);

    FileViewStore store;
    const auto identity = [](int file) {
        return FileViewStore::Identity{QStringLiteral("/data/f%1.csv").arg(file), QStringLiteral("h")};
    };
    for (int file = 0; file <= FileViewStore::maxFiles; ++file) store.remember(identity(file), view);
    EXPECT_FALSE(store.find(identity(0))) << "the oldest of 101 is dropped";
    EXPECT_EQ(store.find(identity(1)), view);
    EXPECT_EQ(store.find(identity(FileViewStore::maxFiles)), view);
    EXPECT_FALSE(store.find({identity(1).path, QStringLiteral("another header")}));
    store.remember(identity(1), FileView{});  // back to the default view
    EXPECT_FALSE(store.find(identity(1)));
}
