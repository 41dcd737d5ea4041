// Column statistics: counts, grouping by text-order equality, text and numeric ranges, the
// histogram's bin rule, top values with their tie order, and the leading-zero flag.
#include <gtest/gtest.h>

#include "OperationsFixtures.h"

TEST(ColumnStatistics, CountsNullsValuesAndNumbers) {
    DatasetPtr dataset = loadCsv("n\n5\n\"\"\n5\nx\n", {ColumnType::integer});
    const ColumnStats stats = dataset->computeColumnStats(0);
    EXPECT_EQ(stats.columnName, "n");
    EXPECT_EQ(stats.detectedType, ColumnType::integer);
    EXPECT_EQ(stats.totalRows, 4);
    EXPECT_EQ(stats.nonNullCount, 3);
    EXPECT_EQ(stats.nullCount, 1);
    EXPECT_EQ(stats.nullPercentage, 25);
    EXPECT_EQ(stats.uniqueCount, 2);
    EXPECT_EQ(stats.minString, "5");
    EXPECT_EQ(stats.maxString, "x");
    EXPECT_EQ(stats.minNumeric, 5);
    EXPECT_EQ(stats.maxNumeric, 5);
    EXPECT_EQ(stats.mean, 5);
    EXPECT_EQ(stats.median, 5);
    const double twoThirds = 2.0 / 3.0 * 100.0;
    EXPECT_EQ(stats.topValues, (std::vector<ValueFrequency>{{"5", "5", 2, twoThirds, 50}, {"x", "x", 1, 1.0 / 3.0 * 100.0, 25}}));
    EXPECT_EQ(stats.histogramBins, (std::vector<HistogramBin>{{0, 5, 5, 2, twoThirds, 50, true}}));
    EXPECT_FALSE(stats.hasLeadingZeros);
}

TEST(ColumnStatistics, HistogramBinsFollowTheBinCountRule) {
    DatasetPtr dataset = loadCsv("n\n4\n2\n1\n3\n", {ColumnType::doubleValue});
    const ColumnStats stats = dataset->computeColumnStats(0);
    EXPECT_EQ(stats.median, 2.5);
    EXPECT_EQ(stats.mean, 2.5);
    EXPECT_EQ(stats.histogramBins, (std::vector<HistogramBin>{{0, 1, 1.75, 1, 25, 25, false},
                                                               {1, 1.75, 2.5, 1, 25, 25, false},
                                                               {2, 2.5, 3.25, 1, 25, 25, false},
                                                               {3, 3.25, 4, 1, 25, 25, true}}));
    // n numbers → bins: 2…8 → 4, 9…16 → 5, 17…32 → 6, 513…1024 → 11, more → 12.
    const std::pair<int, std::size_t> sizes[] = {{2, 4}, {8, 4}, {9, 5}, {16, 5}, {17, 6}, {1024, 11}, {1025, 12}, {5000, 12}};
    for (const auto& [n, bins] : sizes) {
        std::string text = "n\n";
        for (int i = 0; i < n; ++i) text += std::to_string(i) + "\n";
        const ColumnStats many = loadCsv(text, {ColumnType::integer})->computeColumnStats(0);
        ASSERT_EQ(many.histogramBins.size(), bins) << n << " numbers";
        std::int64_t total = 0;
        for (const HistogramBin& bin : many.histogramBins) total += bin.count;
        EXPECT_EQ(total, n);
        EXPECT_EQ(many.histogramBins.back().upperBound, n - 1) << "the last bin ends exactly at the maximum";
    }
}

TEST(ColumnStatistics, OnlyNumericColumnsCollectFiniteNumbers) {
    const ColumnStats text = loadCsv("n\n1\n2\n", {ColumnType::string})->computeColumnStats(0);
    EXPECT_FALSE(text.minNumeric || text.maxNumeric || text.mean || text.median);
    EXPECT_TRUE(text.histogramBins.empty());

    const ColumnStats numeric = loadCsv("n\ninf\nnan\n2\n-1e400\n6\n", {ColumnType::doubleValue})->computeColumnStats(0);
    EXPECT_EQ(numeric.minNumeric, 2);
    EXPECT_EQ(numeric.maxNumeric, 6);
    EXPECT_EQ(numeric.mean, 4);
    EXPECT_EQ(numeric.median, 4);
    EXPECT_EQ(numeric.nonNullCount, 5);
    EXPECT_EQ(numeric.histogramBins.front().percentageOfNonNull, 20) << "percentages are of non-empty cells";
}

TEST(ColumnStatistics, TopValuesBreakTiesByTextOrder) {
    const ColumnStats three = loadCsv("s\nb\na\nc\nc\na\nb\n")->computeColumnStats(0);
    ASSERT_EQ(three.topValues.size(), 3u);
    EXPECT_EQ(three.topValues[0].value, "a");
    EXPECT_EQ(three.topValues[1].value, "b");
    EXPECT_EQ(three.topValues[2].value, "c");

    const ColumnStats six = loadCsv("s\nf\ne\nd\nc\nB\na\n")->computeColumnStats(0);
    std::vector<std::string> values;
    for (const ValueFrequency& value : six.topValues) values.push_back(value.id);
    EXPECT_EQ(values, (std::vector<std::string>{"B", "a", "c", "d", "e"}));
}

TEST(ColumnStatistics, CanonicallyEqualTextsAreOneValue) {
    DatasetPtr dataset = loadCsv("s\ncafe\xCC\x81\ncaf\xC3\xA9\nNULL\n \n");
    const ColumnStats stats = dataset->computeColumnStats(0);
    EXPECT_EQ(stats.nonNullCount, 4) << "white space and NULL are values";
    EXPECT_EQ(stats.uniqueCount, 3);
    ASSERT_FALSE(stats.topValues.empty());
    EXPECT_EQ(stats.topValues[0].value, "cafe\xCC\x81") << "the first spelling represents the group";
    EXPECT_EQ(stats.topValues[0].count, 2);
    EXPECT_EQ(stats.minString, " ");
    EXPECT_EQ(stats.maxString, "cafe\xCC\x81");
}

TEST(ColumnStatistics, LeadingZerosFlag) {
    const std::pair<const char*, bool> cases[] = {{"s\n1\n007\n", true}, {"s\n0\n0.5\n0x1\n", false}, {"s\n00a\n", false}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(loadCsv(text, {ColumnType::string})->computeColumnStats(0).hasLeadingZeros, expected) << text;
    }
    const ColumnStats idColumn = loadCsv("s\n1\n", {ColumnType::idLeadingZero})->computeColumnStats(0, RowIndices{});
    EXPECT_TRUE(idColumn.hasLeadingZeros) << "the type alone sets the flag";
}

TEST(ColumnStatistics, EmptyListsAndColumnsOutsideTheHeaders) {
    DatasetPtr dataset = loadCsv("a,b,c\n1,2,3\n", {ColumnType::integer, ColumnType::integer, ColumnType::integer});
    const ColumnStats none = dataset->computeColumnStats(0, RowIndices{});
    EXPECT_EQ(none.totalRows, 0);
    EXPECT_EQ(none.nullPercentage, 0);
    EXPECT_FALSE(none.minString || none.minNumeric);
    EXPECT_TRUE(none.topValues.empty() && none.histogramBins.empty());

    for (const auto& [column, name] : {std::pair<std::int64_t, const char*>{-1, "Column 0"}, {7, "Column 8"}}) {
        const ColumnStats outside = dataset->computeColumnStats(column);
        EXPECT_EQ(outside.columnName, name);
        EXPECT_EQ(outside.detectedType, ColumnType::string);
        EXPECT_EQ(outside.totalRows, 1);
        EXPECT_EQ(outside.nullCount, 1);
        EXPECT_EQ(outside.nullPercentage, 100);
    }
}

TEST(ColumnStatistics, UsesOnlyTheListedRows) {
    DatasetPtr dataset = loadCsv("n\n1\n100\n3\n", {ColumnType::integer});
    const ColumnStats stats = dataset->computeColumnStats(0, RowIndices{2, 0, 0});
    EXPECT_EQ(stats.totalRows, 3);
    EXPECT_EQ(stats.maxNumeric, 3);
    EXPECT_EQ(stats.topValues.front().value, "1");
    EXPECT_EQ(stats.topValues.front().count, 2);
}
