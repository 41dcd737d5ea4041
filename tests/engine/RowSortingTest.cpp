// Sorting row indices by a column: numeric order with non-numbers last in both directions,
// text order otherwise, stable ties, and inputs that are not in row order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "OperationsFixtures.h"
#include "engine/core/NumberRule.h"
#include "engine/core/TextOrder.h"
#include "engine/operations/ColumnExtraction.h"
#include "engine/operations/RowSorting.h"

namespace {
using Types = std::vector<ColumnType>;

// The column-0 texts of `rows`, in the given order.
std::vector<std::string> texts(const TabularDataset& dataset, const RowIndices& rows) {
    return extractColumnValues(dataset, 0, rows);
}
}  // namespace

TEST(RowSorting, NumericColumnsPutNonNumbersLastInBothDirections) {
    DatasetPtr withBlank = loadCsv("n,m\n10,x\n9,x\n,x\nabc,x\n9.5,x\n", {ColumnType::doubleValue, ColumnType::string});
    const RowIndices rows = firstRows(5);
    EXPECT_EQ(texts(*withBlank, sortedRowIndices(*withBlank, rows, 0, true)),
              (std::vector<std::string>{"9", "9.5", "10", "", "abc"}));
    EXPECT_EQ(texts(*withBlank, sortedRowIndices(*withBlank, rows, 0, false)),
              (std::vector<std::string>{"10", "9.5", "9", "abc", ""}));
}

TEST(RowSorting, EqualNumbersAndEqualTextsKeepRowOrder) {
    DatasetPtr dataset = loadCsv("n,s\n1.0,b\n1,B\n0x1p0,b\n-0,a\n0,b\n", {ColumnType::integer, ColumnType::string});
    const RowIndices rows = firstRows(5);
    EXPECT_EQ(sortedRowIndices(*dataset, rows, 0, true), (RowIndices{3, 4, 0, 1, 2}));
    EXPECT_EQ(sortedRowIndices(*dataset, rows, 0, false), (RowIndices{0, 1, 2, 3, 4}));
    // Equal numbers order by row index even when the input is not in row order.
    EXPECT_EQ(sortedRowIndices(*dataset, RowIndices{2, 1, 0}, 0, true), (RowIndices{0, 1, 2}));
    // Text: 'B' before 'a' before 'b'; equal texts by row index in both directions.
    EXPECT_EQ(sortedRowIndices(*dataset, rows, 1, true), (RowIndices{1, 3, 0, 2, 4}));
    EXPECT_EQ(sortedRowIndices(*dataset, rows, 1, false), (RowIndices{0, 2, 4, 3, 1}));
    EXPECT_EQ(sortedRowIndices(*dataset, RowIndices{4, 2, 0}, 1, false), (RowIndices{0, 2, 4}));
}

TEST(RowSorting, NonNumbersKeepInputOrderWhenTheirTextsAreEqual) {
    DatasetPtr dataset = loadCsv("n\nx\n5\ny\nx\n", {ColumnType::integer});
    EXPECT_EQ(sortedRowIndices(*dataset, RowIndices{3, 2, 0, 1}, 0, true), (RowIndices{1, 3, 0, 2}));
    EXPECT_EQ(sortedRowIndices(*dataset, RowIndices{3, 2, 0, 1}, 0, false), (RowIndices{1, 2, 3, 0}));
}

TEST(RowSorting, WhiteSpaceInfinityAndNanHaveFixedPlaces) {
    DatasetPtr dataset = loadCsv("n\n 5\n5 \nnan\n-inf\ninf\n3\nNaN\n", {ColumnType::doubleValue});
    const RowIndices rows = firstRows(7);
    // NaN after every number and before the non-numbers, ties by row index, in both directions.
    EXPECT_EQ(texts(*dataset, sortedRowIndices(*dataset, rows, 0, true)),
              (std::vector<std::string>{"-inf", "3", "inf", "nan", "NaN", " 5", "5 "}));
    EXPECT_EQ(texts(*dataset, sortedRowIndices(*dataset, rows, 0, false)),
              (std::vector<std::string>{"inf", "3", "-inf", "nan", "NaN", "5 ", " 5"}));
}

TEST(RowSorting, TextColumnsUseTheTextOrder) {
    DatasetPtr dataset = loadCsv("id\n7\n010\n007\ncaf\xC3\xA9\ncafe\xCC\x81\ncafz\n", {ColumnType::idLeadingZero});
    const RowIndices rows = firstRows(6);
    EXPECT_EQ(sortedRowIndices(*dataset, rows, 0, true), (RowIndices{2, 1, 0, 5, 3, 4}));
    EXPECT_EQ(sortedRowIndices(*dataset, rows, 0, false), (RowIndices{3, 4, 5, 0, 1, 2}));
}

TEST(RowSorting, BadColumnsAndOutOfRangeIndicesLeaveEntriesAsTheyAre) {
    DatasetPtr dataset = loadCsv("n\n2\n1\n", {ColumnType::integer});
    const RowIndices rows = {1, 7, 0, -3};
    EXPECT_EQ(sortedRowIndices(*dataset, rows, -1, true), rows);
    EXPECT_EQ(sortedRowIndices(*dataset, rows, 1, true), rows);
    EXPECT_EQ(sortedRowIndices(*dataset, rows, 0, true), (RowIndices{1, 0, 7, -3}));  // empty texts last, input order
}

TEST(RowSorting, LargeListsSortLikeTheDefiningComparison) {
    // Enough rows for the radix paths, with many ties, every kind of cell, and both an ascending
    // and a shuffled input list, checked against the comparison written out directly.
    const char* cells[] = {"",    "abc", "B",           "-2",           "10", "9.5", "1.0", "1",   "nan",
                           "inf", "x",   "caf\xC3\xA9", "cafe\xCC\x81", " 5", "-0",  "0",   "1e3", "0x10"};
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(cells)) - 1);
    std::string text = "n\n";
    for (int i = 0; i < 3000; ++i) text += std::string("\"") + cells[pick(random)] + "\"\n";
    RowIndices ascendingRows = firstRows(3000);
    RowIndices shuffledRows = ascendingRows;
    std::shuffle(shuffledRows.begin(), shuffledRows.end(), random);

    for (ColumnType type : {ColumnType::doubleValue, ColumnType::string}) {
        DatasetPtr dataset = loadCsv(text, {type});
        ASSERT_EQ(dataset->rowCount(), 3000);
        const std::vector<std::string> values = extractColumnValues(*dataset, 0, ascendingRows);
        for (bool ascending : {true, false}) {
            auto before = [&](std::int64_t x, std::int64_t y) {
                const std::string& a = values[static_cast<std::size_t>(x)];
                const std::string& b = values[static_cast<std::size_t>(y)];
                const int order = TextOrder::compare(a, b);
                if (type == ColumnType::string) return order != 0 ? (ascending ? order < 0 : order > 0) : x < y;
                const std::optional<double> u = NumberRule::parse(a), v = NumberRule::parse(b);
                if (u.has_value() != v.has_value()) return u.has_value();
                if (!u) return ascending ? order < 0 : order > 0;  // equal texts keep input order
                if (std::isnan(*u) || std::isnan(*v)) return std::isnan(*u) == std::isnan(*v) ? x < y : std::isnan(*v);
                if (*u != *v) return ascending ? *u < *v : *u > *v;
                return x < y;
            };
            for (const RowIndices* input : {&ascendingRows, &shuffledRows}) {
                RowIndices expected = *input;
                std::stable_sort(expected.begin(), expected.end(), before);
                EXPECT_EQ(sortedRowIndices(*dataset, *input, 0, ascending), expected)
                    << "type " << textValue(type) << " ascending " << ascending << " shuffled "
                    << (input == &shuffledRows);
            }
        }
    }
}
