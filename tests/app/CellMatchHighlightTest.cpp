// Matches tinted inside the cells: the ranges the delegate tints for the search and the text
// filters, and the tint itself in the painted table.
#include <gtest/gtest.h>

#include <QImage>
#include <QTableView>
#include <QTest>

#include "app/table/CellMatchHighlighter.h"
#include "app/table/RowTableModel.h"
#include "app/table/TableWorkspaceView.h"
#include "engine/formats/TabularEngine.h"

namespace {
using Ranges = std::vector<CellMatchHighlighter::Range>;

// Only the column, the operator and the text vary here. The last two members stay empty, since
// these tests use text filters and no other kind.
ColumnFilter textFilter(int column, FilterOperator op, std::string value) {
    return ColumnFilter{column, op, std::move(value), {}, {}};
}

// Pixels of `image` inside `rect` in the light palette's tint: yellow, not text, not ground.
int tintedPixels(const QImage& image, const QRect& rect) {
    // The loops run up to and including `bottom()` and `right()`, because QRect gives the last
    // pixel inside the rectangle, not the one after it.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // All three bounds are needed. White ground (255, 255, 255) passes red and green but
            // fails on blue, and black text fails on red. A pixel such as (255, 220, 100) counts.
            if (colour.red() > 200 && colour.green() > 170 && colour.blue() < 140) ++count;
        }
    return count;
}
}  // namespace

TEST(CellMatchHighlight, RangesFollowTheSearchAndTheTextFiltersOfEachColumn) {
    struct Case {
        const char* what;
        QString search;
        bool regex;
        std::vector<ColumnFilter> filters;
        int column;
        QString cell;
        Ranges expected;
    };
    // The match would start at character 2000. The two cases using this text expect no range, so
    // "xyz" lies past the part that is looked at. The cell ends in "z", so `a$` could match only
    // if the cut were taken for the cell's end.
    const std::string longCell = std::string(2000, 'a') + "xyz";
    // Ranges are start and length in QString characters. In "Berlin ÜBERall" the "Ü" is one
    // character at 7, so the second hit starts at 8. In the overlap case "erl" covers 1 to 3 and
    // "rli" covers 2 to 4, which join into start 1, length 4.
    const std::vector<Case> cases = {
        {"plain, any case, every occurrence", "ber", false, {}, 0, "Berlin ÜBERall", {{0, 3}, {8, 3}}},
        {"regex, case-insensitive", "o.+o", true, {}, 1, "FOO-Oslo", {{1, 7}}},
        {"regex anchors are the cell's ends", "^b|n$", true, {}, 0, "bern bin", {{0, 1}, {7, 1}}},
        {"an invalid expression tints nothing", "(", true, {}, 0, "(x", {}},
        {"an empty match tints nothing", "x*", true, {}, 0, "abc", {}},
        {"a contains filter tints its column",
         "",
         false,
         {textFilter(2, FilterOperator::contains, "00")},
         2,
         "a004",
         {{1, 2}}},
        {"and no other column", "", false, {textFilter(2, FilterOperator::contains, "00")}, 1, "a004", {}},
        {"a matches filter is a regex",
         "",
         false,
         {textFilter(0, FilterOperator::matches, "[0-9]+")},
         0,
         "ab12c3",
         {{2, 2}, {5, 1}}},
        {"an equals filter tints nothing", "", false, {textFilter(0, FilterOperator::equals, "ab")}, 0, "ab", {}},
        {"search and filter overlap into one range",
         "rli",
         false,
         {textFilter(0, FilterOperator::contains, "erl")},
         0,
         "Berlin",
         {{1, 4}}},
        {"only the start of a long cell is looked at", "xyz", false, {}, 0, QString::fromStdString(longCell), {}},
        {"where its end is no end of the cell", "a$", true, {}, 0, QString::fromStdString(longCell), {}},
    };
    for (const Case& c : cases) {
        CellMatchHighlighter highlighter;
        highlighter.setQuery(c.search, c.regex, c.filters);
        // Setting the same query again must return false, which tells the caller that nothing
        // changed.
        EXPECT_FALSE(highlighter.setQuery(c.search, c.regex, c.filters)) << c.what << ": compiled again";
        const Ranges found = highlighter.ranges(c.column, c.cell);
        // The size has to match before the loop, which indexes both lists with the same `i`.
        ASSERT_EQ(found.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].start, c.expected[i].start) << c.what;
            EXPECT_EQ(found[i].length, c.expected[i].length) << c.what;
        }
    }
}

TEST(CellMatchHighlight, TheTableTintsOnlyTheMatchedCharactersOfShownCells) {
    // The third row has an empty city, which the table shows as a placeholder. The last step uses
    // it to tell shown text from cell text.
    const std::string csv = "city,code\nBerlin,001\nOslo,002\n,003\n";
    const DatasetPtr dataset =
        TabularEngine::loadData(ByteBuffer::copyOf(csv), std::nullopt, "t.csv", TabularFormat::csv);
    TableWorkspaceView view;
    view.resize(600, 300);
    view.setState(dataset, RowSelection::allRows(dataset->rowCount()), 1, std::nullopt, std::nullopt, true);
    view.show();
    // Cell rectangles and the grabbed image are used only once the window is exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTableView* table = view.tableView();
    // Model column 0 holds the row numbers, so data column 0 (city) is model column 1 and code is
    // model column 2. The filters further down count data columns instead.
    const auto cellRect = [&](int row, int column) { return table->visualRect(view.model()->index(row, column)); };
    // The viewport is grabbed, not the whole table, because `visualRect` answers in viewport
    // coordinates.
    const auto paint = [&] { return table->viewport()->grab().toImage(); };

    // Without a query the cell has no tinted pixel, so the counts that follow come from the
    // highlight and not from the cell's normal colours.
    EXPECT_EQ(tintedPixels(paint(), cellRect(0, 1)), 0);
    view.setHighlights(QStringLiteral("ERL"), false, {});
    QImage image = paint();
    const QRect berlin = cellRect(0, 1);
    EXPECT_GT(tintedPixels(image, berlin), 20);
    // Behind "erl" only: the "B" and the "in" are not tinted.
    EXPECT_EQ(tintedPixels(image, berlin.adjusted(0, 0, -(berlin.width() - 6), 0)), 0);
    // The left edge moves to the middle of the cell. The column is wide enough for the short name
    // to end its match before that point.
    EXPECT_EQ(tintedPixels(image, berlin.adjusted(berlin.width() / 2, 0, 0, 0)), 0);
    EXPECT_EQ(tintedPixels(image, cellRect(1, 1)), 0);  // Oslo
    EXPECT_EQ(tintedPixels(image, cellRect(0, 0)), 0);  // the row number

    // A filter's matches show in its column only; the empty cell's "∅" is no text to match.
    view.setHighlights({}, false,
                       {textFilter(1, FilterOperator::contains, "0"), textFilter(0, FilterOperator::matches, "∅|s")});
    // The code filter must tint the zeros of "002" in model column 2. The pattern on city has two
    // branches: "s" proves that the filter works, and "∅" would tint the empty cell if the shown
    // placeholder were searched.
    image = paint();
    EXPECT_GT(tintedPixels(image, cellRect(1, 2)), 0);
    EXPECT_EQ(tintedPixels(image, cellRect(2, 1)), 0);
    EXPECT_GT(tintedPixels(image, cellRect(1, 1)), 0);  // the "s" of Oslo
    // An empty query must remove the tint again, checked on a cell that was tinted a moment ago.
    view.setHighlights({}, false, {});
    EXPECT_EQ(tintedPixels(paint(), cellRect(1, 2)), 0);
}
