// The table workspace on real widgets: columns, titles, the reload rule, cell looks, clicks,
// the context menu and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <numeric>

#include "ui/Localization.h"
#include "ui/Palette.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableCellDelegate.h"
#include "app/table/TableHeaderView.h"
#include "app/table/TableWorkspaceView.h"
#include "engine/formats/TabularEngine.h"

namespace {
DatasetPtr load(const std::string& csv) {
    return TabularEngine::loadData(ByteBuffer::copyOf(csv), std::nullopt, "t.csv", TabularFormat::csv);
}

// Every row in file order, as the window hands it over without a search: a range, no list.
RowSelection allRows(const DatasetPtr& dataset) { return RowSelection::allRows(dataset->rowCount()); }

RowSelection rowsOf(RowIndices rows) { return RowSelection(std::move(rows)); }

QString title(const TableWorkspaceView& view, int column) {
    return view.model()->headerData(column, Qt::Horizontal).toString();
}

QVariant cell(const TableWorkspaceView& view, int row, int column, int role = Qt::DisplayRole) {
    return view.model()->data(view.model()->index(row, column), role);
}

// A shown table of the given dataset, all rows in file order, nothing selected or sorted.
struct ShownTable {
    explicit ShownTable(DatasetPtr data) : dataset(std::move(data)) {
        view.resize(900, 400);
        view.setState(dataset, allRows(dataset), 1, std::nullopt, std::nullopt, true);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // The viewport point in the middle of table row `row`, model column `column`.
    QPoint cellPoint(int row, int column) const {
        QTableView* table = view.tableView();
        return {table->columnViewportPosition(column) + table->columnWidth(column) / 2,
                table->rowViewportPosition(row) + table->rowHeight(row) / 2};
    }

    QStringList menuTexts(QPoint position) {
        QMenu menu;
        view.populateContextMenu(&menu, position);
        QStringList texts;
        for (QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    // Triggers the menu entry `index` for a right click at `position` and returns the clipboard.
    QString copyThroughMenu(QPoint position, int index) {
        QGuiApplication::clipboard()->setText(QStringLiteral("unchanged"));
        QMenu menu;
        view.populateContextMenu(&menu, position);
        menu.actions().at(index)->trigger();
        return QGuiApplication::clipboard()->text();
    }

    DatasetPtr dataset;
    TableWorkspaceView view;
};
}  // namespace

TEST(TableWorkspace, ColumnsHaveIdentifiersAndWidthsFromHeaderLengths) {
    ShownTable shown(load("ab,zip,abcdefghijklmnopqrstuvwxyz1234,abcdefghijk\n1,01,x,y\n"));
    RowTableModel* model = shown.view.model();
    QHeaderView* header = shown.view.tableView()->horizontalHeader();

    ASSERT_EQ(model->columnCount(), 5);
    const QStringList identifiers = {"__row_number__", "col_0", "col_1", "col_2", "col_3"};
    const int widths[] = {64, 110, 110, 260, 9 * 11 + 70};
    for (int column = 0; column < 5; ++column) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal, RowTableModel::ColumnIdentifierRole).toString(),
                  identifiers[column]);
        EXPECT_EQ(header->sectionSize(column), widths[column]) << column;
    }
    EXPECT_EQ(title(shown.view, 0), "#");
    EXPECT_EQ(shown.view.tableView()->rowHeight(0), 24);
    EXPECT_TRUE(shown.view.tableView()->verticalHeader()->isHidden());
    EXPECT_TRUE(header->sectionsMovable());

    // User resizes stay within each column's limits.
    header->resizeSection(0, 500);
    header->resizeSection(1, 10);
    header->resizeSection(2, 5000);
    EXPECT_EQ(header->sectionSize(0), 120);
    EXPECT_EQ(header->sectionSize(1), 70);
    EXPECT_EQ(header->sectionSize(2), 800);
}

TEST(TableWorkspace, IdentifierLookupReadsTheNumberAfterTheLastUnderscore) {
    EXPECT_EQ(RowTableModel::datasetColumn("col_12"), 12);
    EXPECT_EQ(RowTableModel::datasetColumn("col_0"), 0);
    EXPECT_EQ(RowTableModel::datasetColumn("__row_number__"), std::nullopt);
    EXPECT_EQ(RowTableModel::initialWidth(QString(30, QLatin1Char('h'))), 260);
    EXPECT_EQ(RowTableModel::initialWidth("ab"), 110);
    EXPECT_EQ(RowTableModel::initialWidth(""), 110);
}

TEST(TableWorkspace, TitlesCarrySelectionBadgeAndSortArrow) {
    DatasetPtr dataset = load("id,zip,name\n1,00123,a\n2,04567,b\n");
    TableWorkspaceView view;
    view.setState(dataset, allRows(dataset), 1, std::nullopt, std::nullopt, true);
    EXPECT_EQ(title(view, 1), "id [123]");
    EXPECT_EQ(title(view, 2), "zip [00#]");
    EXPECT_EQ(title(view, 3), "name [Abc]");

    view.setState(dataset, allRows(dataset), 1, 1, 1, false);
    EXPECT_EQ(title(view, 2), QString::fromUtf8("\u2022 zip [00#] \u25BC"));
    view.setState(dataset, allRows(dataset), 1, 0, 1, true);
    EXPECT_EQ(title(view, 1), QString::fromUtf8("\u2022 id [123]"));
    EXPECT_EQ(title(view, 2), QString::fromUtf8("zip [00#] \u25B2"));
}

TEST(TableWorkspace, SelectionOnlyUpdatesKeepRowsAndScrollPosition) {
    std::string csv = "n,s\n";
    for (int i = 0; i < 1000; ++i) csv += std::to_string(i) + ",v" + std::to_string(i) + "\n";
    ShownTable shown(load(csv));
    TableWorkspaceView& view = shown.view;
    QScrollBar* scroll = view.tableView()->verticalScrollBar();
    const int reloads = view.reloadCount();
    scroll->setValue(5000);

    view.setState(shown.dataset, allRows(shown.dataset), 1, 1, std::nullopt, true);
    EXPECT_EQ(view.reloadCount(), reloads);
    EXPECT_EQ(scroll->value(), 5000);
    EXPECT_EQ(title(view, 2), QString::fromUtf8("\u2022 s [Abc]"));

    // A new list of equal length and equal first row reloads, told apart by the version.
    RowIndices changed(1000);
    std::iota(changed.begin(), changed.end(), 0);
    std::swap(changed[1], changed[2]);
    view.setState(shown.dataset, rowsOf(changed), 2, 1, std::nullopt, true);
    EXPECT_EQ(view.reloadCount(), reloads + 1);
    EXPECT_EQ(cell(view, 1, 2).toString(), "v2");

    // A sort change reloads, even under the same version; the column widths stay.
    view.tableView()->horizontalHeader()->resizeSection(2, 300);
    view.setState(shown.dataset, rowsOf(changed), 2, 1, 1, true);
    EXPECT_EQ(view.reloadCount(), reloads + 2);
    EXPECT_EQ(view.tableView()->horizontalHeader()->sectionSize(2), 300);

    // A new dataset object rebuilds the columns.
    DatasetPtr other = load("a\n1\n");
    view.setState(other, allRows(other), 2, std::nullopt, std::nullopt, true);
    EXPECT_EQ(view.reloadCount(), reloads + 3);
    EXPECT_EQ(view.model()->columnCount(), 2);
    EXPECT_EQ(view.model()->rowCount(), 1);
}

TEST(TableWorkspace, CellsAreFormattedByType) {
    DatasetPtr dataset = load(
        "zip,count,price,day,ok,name\n"
        "00123,12,1.5,2024-01-02,YES,alpha\n"
        "04567,7,2.25,2024-02-03,no,beta\n"
        "00999,3,3.0,2024-03-04,True,\n"
        "01000,4\n");
    ASSERT_EQ(dataset->columnTypes,
              (std::vector<ColumnType>{ColumnType::idLeadingZero, ColumnType::integer, ColumnType::doubleValue,
                                       ColumnType::date, ColumnType::boolean, ColumnType::string}));
    TableWorkspaceView view;
    view.setState(dataset, rowsOf({3, 0, 1, 2}), 1, std::nullopt, std::nullopt, true);
    const auto right = QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    const auto left = QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    auto colour = [&](int row, int column) {
        return cell(view, row, column, Qt::ForegroundRole).value<QBrush>().color();
    };
    auto font = [&](int row, int column) { return cell(view, row, column, Qt::FontRole).value<QFont>(); };

    // Row numbers are dataset positions from 1, not table positions.
    EXPECT_EQ(cell(view, 0, 0).toString(), "4");
    EXPECT_EQ(cell(view, 1, 0).toString(), "1");
    EXPECT_EQ(cell(view, 0, 0, Qt::TextAlignmentRole), right);
    EXPECT_EQ(colour(0, 0), Palette::secondaryText());

    EXPECT_EQ(cell(view, 1, 1).toString(), "00123");
    EXPECT_EQ(colour(1, 1), Palette::teal());
    EXPECT_EQ(font(1, 1).weight(), QFont::Medium);
    EXPECT_EQ(font(1, 1).family(), Palette::monospacedFontPx(12).family());
    EXPECT_EQ(cell(view, 1, 1, Qt::TextAlignmentRole), left);

    EXPECT_EQ(cell(view, 1, 2, Qt::TextAlignmentRole), right);
    EXPECT_EQ(cell(view, 1, 3, Qt::TextAlignmentRole), right);
    EXPECT_EQ(cell(view, 1, 4, Qt::TextAlignmentRole), left);
    EXPECT_EQ(colour(1, 2), Palette::primaryText());

    EXPECT_EQ(colour(1, 5), Palette::green());          // YES
    EXPECT_EQ(colour(3, 5), Palette::green());          // True
    EXPECT_EQ(colour(2, 5), Palette::secondaryText());  // no
    EXPECT_EQ(font(1, 5).weight(), QFont::Medium);
    EXPECT_EQ(cell(view, 1, 6).toString(), "alpha");
    EXPECT_EQ(font(1, 6).weight(), QFont::Normal);

    // Empty and missing cells show the empty mark, whatever the type.
    for (int column : {3, 4, 5, 6}) {
        EXPECT_EQ(cell(view, 0, column).toString(), QString::fromUtf8("\u2205")) << column;
        EXPECT_EQ(colour(0, column), Palette::tertiaryText());
        EXPECT_EQ(cell(view, 0, column, Qt::TextAlignmentRole), left);
    }
    EXPECT_EQ(cell(view, 3, 6).toString(), QString::fromUtf8("\u2205"));
}

TEST(TableWorkspace, ClicksSelectAndSortThroughColumnIdentifiers) {
    ShownTable shown(load("a,b,c\n1,2,3\n"));
    QSignalSpy selected(&shown.view, &TableWorkspaceView::selectColumnRequested);
    QSignalSpy sorted(&shown.view, &TableWorkspaceView::sortColumnRequested);
    QTableView* table = shown.view.tableView();
    QHeaderView* header = table->horizontalHeader();
    auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 20, header->height() / 2));
    };

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, shown.cellPoint(0, 2));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), 1);
    // Below the last row the column still counts; the row-number column does nothing.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(shown.cellPoint(0, 3).x(), 300));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, shown.cellPoint(0, 0));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), 2);

    clickHeader(1);
    clickHeader(0);
    ASSERT_EQ(selected.size(), 1);
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), 0);
    EXPECT_EQ(sorted.takeFirst().at(0).toInt(), 0);

    // After moving column c to the front of the data columns, clicks still name c.
    header->moveSection(header->visualIndex(3), 1);
    ASSERT_EQ(header->logicalIndex(1), 3);
    clickHeader(3);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, shown.cellPoint(0, 3));
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_EQ(sorted.takeFirst().at(0).toInt(), 2);
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 2);
}

TEST(TableWorkspace, ContextMenuDependsOnTheClickedRow) {
    ShownTable shown(load("id,name\n1,a\n2,b\n"));
    const QStringList copies = {
        Localization::text("context.copy_cell"),     "-",
        Localization::text("context.copy_row_csv"),  Localization::text("context.copy_row_markdown"),
        Localization::text("context.copy_row_json"), "-",
        Localization::text("context.show_record")};
    // A data column adds filtering by the cell's value and sorting by it, the keyboard's way to
    // sort; the row-number column does not.
    const QStringList withSort = copies + QStringList{"-", Localization::text("context.filter_to_value"),
                                                      Localization::text("context.exclude_value"), "-",
                                                      Localization::format("context.sort_ascending", {"name"})};
    EXPECT_EQ(shown.menuTexts(shown.cellPoint(1, 2)), withSort);
    EXPECT_EQ(shown.menuTexts(shown.cellPoint(0, 0)), copies);
    EXPECT_EQ(shown.menuTexts(QPoint(shown.cellPoint(0, 1).x(), 300)), QStringList());

    DatasetPtr empty = load("id,name\n");
    shown.view.setState(empty, allRows(empty), 2, std::nullopt, std::nullopt, true);
    EXPECT_EQ(shown.view.model()->rowCount(), 0);
    EXPECT_EQ(shown.menuTexts(QPoint(40, 10)), QStringList());
}

TEST(TableWorkspace, CopyActionsPutTheTextsOnTheClipboard) {
    ShownTable shown(load("id,name,note\n1,a\n2,b|c,\"x,y\"\n"));
    // Show the rows in reverse so that table and dataset positions differ.
    shown.view.setState(shown.dataset, rowsOf({1, 0}), 2, std::nullopt, std::nullopt, true);

    EXPECT_EQ(shown.copyThroughMenu(shown.cellPoint(0, 2), 0), "b|c");
    EXPECT_EQ(shown.copyThroughMenu(shown.cellPoint(0, 3), 0), "x,y");        // as stored, unquoted
    EXPECT_EQ(shown.copyThroughMenu(shown.cellPoint(1, 3), 0), "");           // empty cell: empty, not ∅
    EXPECT_EQ(shown.copyThroughMenu(shown.cellPoint(1, 0), 0), "unchanged");  // row-number column

    // The short row is padded to the header count by the parser: its note is an empty cell.
    EXPECT_EQ(shown.copyThroughMenu(shown.cellPoint(1, 0), 2), "1,a,");
    EXPECT_EQ(shown.copyThroughMenu(shown.cellPoint(0, 1), 2), "2,b|c,\"x,y\"");
    EXPECT_EQ(shown.copyThroughMenu(shown.cellPoint(1, 1), 3),
              "| id | name | note |\n| --- | --- | --- |\n| 1 | a |  |");
    EXPECT_EQ(shown.copyThroughMenu(shown.cellPoint(1, 1), 4),
              "{\n  \"id\" : \"1\",\n  \"name\" : \"a\",\n  \"note\" : \"\"\n}");
}

TEST(TableWorkspace, ANewDatasetStartsAtTheTopLeft) {
    std::string csv;
    for (int column = 0; column < 30; ++column)
        csv += (column ? "," : "") + std::string("column") + std::to_string(column);
    csv += "\n";
    for (int row = 0; row < 500; ++row) {
        for (int column = 0; column < 30; ++column) csv += (column ? "," : "") + std::to_string(row * column);
        csv += "\n";
    }
    ShownTable shown(load(csv));
    QTableView* table = shown.view.tableView();
    table->scrollToBottom();
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    ASSERT_GT(table->verticalScrollBar()->value(), 0);
    ASSERT_GT(table->horizontalScrollBar()->value(), 0);

    // Filtering and sorting the same dataset keep the place…
    RowIndices fewer(400);
    std::iota(fewer.begin(), fewer.end(), 0);
    shown.view.setState(shown.dataset, rowsOf(fewer), 2, std::nullopt, std::nullopt, true);
    EXPECT_GT(table->verticalScrollBar()->value(), 0);
    EXPECT_GT(table->horizontalScrollBar()->value(), 0);
    // …a new file starts at its first row and first column.
    DatasetPtr next = load(csv);
    shown.view.setState(next, allRows(next), 3, std::nullopt, std::nullopt, true);
    QTest::qWait(20);
    EXPECT_EQ(table->verticalScrollBar()->value(), 0);
    EXPECT_EQ(table->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(table->rowAt(0), 0);
    EXPECT_EQ(table->columnAt(0), 0);
}

TEST(TableWorkspace, ListsLongerThanTheWindowScrollThroughEveryRowWithTheRowBar) {
    std::string csv = "n,s\n";
    for (int i = 0; i < 1000; ++i) csv += std::to_string(i) + ",v" + std::to_string(i) + "\n";
    ShownTable shown(load(csv));
    TableWorkspaceView& view = shown.view;
    view.setWindowLimitForTesting(100);
    QTableView* table = view.tableView();
    RowTableModel* model = view.model();
    QScrollBar* bar = view.rowScrollBar();
    EXPECT_EQ(model->rowCount(), 100);
    ASSERT_NE(bar, table->verticalScrollBar());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    // The dataset row in the table's last visible line.
    auto lastVisibleRow = [&] { return model->datasetRow(table->rowAt(table->viewport()->height() - 1)); };

    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(lastVisibleRow(), 999);
    EXPECT_EQ(cell(view, table->rowAt(table->viewport()->height() - 1), 0).toString(), "1000");
    EXPECT_EQ(cell(view, table->rowAt(table->viewport()->height() - 1), 2).toString(), "v999");

    // The keyboard walks past the window's end; the window follows and the current row keeps
    // its dataset row.
    bar->setValue(60);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, shown.cellPoint(table->rowAt(0) + 1, 2));
    ASSERT_EQ(model->datasetRow(table->currentIndex().row()), 61);
    const std::int64_t windowBefore = model->windowStart();
    for (int step = 0; step < 40; ++step) QTest::keyClick(table, Qt::Key_Down);
    EXPECT_GT(model->windowStart(), windowBefore);
    EXPECT_EQ(model->datasetRow(table->currentIndex().row()), 101);
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(bar->value(), model->windowStart() + table->verticalScrollBar()->value() / table->rowHeight(0));
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(model->datasetRow(table->currentIndex().row()), 999);
    EXPECT_EQ(lastVisibleRow(), 999);
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(model->datasetRow(table->currentIndex().row()), 0);
    EXPECT_EQ(bar->value(), 0);

    // A list of odd length still reaches its last row, and the window starts on an even row, so
    // the alternating colours stay with their rows.
    RowIndices odd(999);
    std::iota(odd.begin(), odd.end(), 0);
    view.setState(shown.dataset, rowsOf(odd), 2, std::nullopt, std::nullopt, true);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(lastVisibleRow(), 998);
    EXPECT_EQ(model->windowStart() % 2, 0);

    // A list that fits scrolls with the table's own bar again.
    view.setState(shown.dataset, rowsOf({5, 4}), 3, std::nullopt, std::nullopt, true);
    EXPECT_EQ(view.rowScrollBar(), table->verticalScrollBar());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(cell(view, 0, 2).toString(), "v5");
}

TEST(TableWorkspace, NarrowHeadersShortenOnlyTheNameAndKeepBadgeAndArrow) {
    const std::string longName(60, 'n');
    ShownTable shown(load("id," + longName + "\n1,x\n"));
    auto* header = qobject_cast<TableHeaderView*>(shown.view.tableView()->horizontalHeader());
    ASSERT_TRUE(header);
    shown.view.setState(shown.dataset, allRows(shown.dataset), 1, 1, 1, false);
    for (int width : {260, 140, 100}) {
        SCOPED_TRACE(width);
        header->resizeSection(2, width);
        const TableHeaderView::ShownTitle shownTitle = header->shownTitle(2);
        EXPECT_EQ(shownTitle.mark, QString::fromUtf8("\u2022 "));
        EXPECT_EQ(shownTitle.tail, QString::fromUtf8(" [Abc] \u25BC"));  // the badge and the arrow stay whole
        EXPECT_TRUE(shownTitle.name.endsWith(QString::fromUtf8("\u2026")));
        EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(shownTitle.text()), width);
    }
    // At the narrowest width the mark gives way before the badge and the arrow do.
    header->resizeSection(2, 70);
    EXPECT_EQ(header->shownTitle(2).tail, QString::fromUtf8(" [Abc] \u25BC"));
    EXPECT_FALSE(header->shownTitle(2).name.isEmpty());
    // A name that fits is shown whole, and the full title stays the header's text.
    EXPECT_EQ(header->shownTitle(1).text(), QStringLiteral("id [123]"));
    EXPECT_EQ(title(shown.view, 2),
              QString::fromUtf8("\u2022 ") + QString::fromStdString(longName) + QString::fromUtf8(" [Abc] \u25BC"));
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    // Every header tells its full name and type on hover.
    const QString tip = shown.view.model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith(QString::fromStdString(longName)));
    EXPECT_TRUE(tip.contains(QStringLiteral("String")));
    EXPECT_TRUE(shown.view.model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString().contains("Int"));
}

TEST(TableWorkspace, CutCellsShowTheirTextAsATooltipAndTabsAsSpaces) {
    const std::string longText(6000, 'w');
    ShownTable shown(load("short,long,tab\nab,\"" + longText + "\",\"a\tb\"\n"));
    QTableView* table = shown.view.tableView();
    auto hover = [&](int column) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint point = shown.cellPoint(0, column);
        QHelpEvent help(QEvent::ToolTip, point, table->viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(table->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(1), QString());  // fits: no tooltip
    const QString tip = hover(2);
    EXPECT_TRUE(tip.contains(QString(100, u'w')));
    EXPECT_LE(tip.count(u'w'), TableCellDelegate::maxToolTipCharacters);  // capped
    EXPECT_TRUE(tip.contains(QString::fromUtf8("\u2026")));
    EXPECT_EQ(hover(3), QString());  // "a<tab>b" is drawn as "a b" and fits
    QToolTip::hideText();
}

TEST(TableWorkspace, KeyboardOpensTheMenuOnTheCurrentCellAndSortsByItsColumn) {
    ShownTable shown(load("id,name\n2,b\n1,a\n"));
    QSignalSpy selected(&shown.view, &TableWorkspaceView::selectColumnRequested);
    QSignalSpy sorted(&shown.view, &TableWorkspaceView::sortColumnRequested);
    QTableView* table = shown.view.tableView();
    shown.view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.view));
    table->setFocus();
    table->setCurrentIndex(shown.view.model()->index(1, 2));

    QStringList texts;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // Down to the sort item, as a keyboard user would, and Return.
        QAction* sort = menu->findChild<QAction*>(QStringLiteral("sortByColumnAction"));
        menu->setActiveAction(sort);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(table, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sorted.size() == 1; }, 2000)) << texts.join('|').toStdString();
    EXPECT_EQ(texts.last(), Localization::format("context.sort_ascending", {"name"}));
    EXPECT_EQ(sorted.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(selected.takeFirst().at(0).toInt(), 1);

    // Once sorted ascending by that column, the item offers the other direction.
    shown.view.setState(shown.dataset, rowsOf({1, 0}), 2, 1, 1, true);
    QMenu menu;
    shown.view.populateContextMenu(&menu, shown.cellPoint(0, 2));
    EXPECT_EQ(menu.actions().last()->text(), Localization::format("context.sort_descending", {"name"}));
}
