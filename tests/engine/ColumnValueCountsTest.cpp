// The value counts behind the "one of" checklist: each text once with its count, most frequent
// first, over all rows or a list; nothing past the limit, whichever range of rows sees it first.
#include <gtest/gtest.h>

#include "OperationsFixtures.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/ColumnValueCounts.h"

namespace {
constexpr std::string_view kShipments =
    "carrier,note\n"
    "FedEx,a\n"
    "UPS,\"x, y\"\n"
    "FedEx,\n"
    "DHL,\"x, y\"\n"
    "fedex,a\n"
    "FedEx,b\n";

using Counts = std::vector<ValueCount>;
}  // namespace

TEST(ColumnValueCounts, CountsEachTextMostFrequentFirstOverEveryRangeCut) {
    const DatasetPtr dataset = loadCsv(kShipments);
    for (const std::size_t grain : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 15}) {
        ParallelRanges::ScopedGrain cut(grain);
        // Byte for byte: "fedex" is a value of its own; ties go by text.
        EXPECT_EQ(columnValueCounts(*dataset, 0, std::nullopt, 10),
                  (Counts{{"FedEx", 3}, {"DHL", 1}, {"UPS", 1}, {"fedex", 1}}))
            << "grain " << grain;
        // Quoted cells count unquoted; the empty cell is a value.
        EXPECT_EQ(columnValueCounts(*dataset, 1, std::nullopt, 10), (Counts{{"a", 2}, {"x, y", 2}, {"", 1}, {"b", 1}}));
    }
}

TEST(ColumnValueCounts, FoldingCaseCountsTheSpellingsOneFilterTakesAsOneValue) {
    // "one of" ignoring case takes "FedEx" and "fedex" alike, so its checklist shows them as one,
    // named as most cells spell it; "Émile" and "émile" (precomposed and decomposed) likewise.
    const DatasetPtr dataset = loadCsv(std::string(kShipments) + "\xC3\x89mile,c\ne\xCC\x81mile,c\ne\xCC\x81mile,d\n");
    EXPECT_EQ(columnValueCounts(*dataset, 0, std::nullopt, 10, /*foldCase=*/true),
              (Counts{{"FedEx", 4}, {"e\xCC\x81mile", 3}, {"DHL", 1}, {"UPS", 1}}));
    // The limit still counts texts byte for byte.
    EXPECT_FALSE(columnValueCounts(*dataset, 0, std::nullopt, 5, true).has_value());
}

TEST(ColumnValueCounts, CountsOnlyTheListedRows) {
    const DatasetPtr dataset = loadCsv(kShipments);
    const RowIndices rows{5, 1, 0};
    EXPECT_EQ(columnValueCounts(*dataset, 0, std::span<const std::int64_t>(rows), 10),
              (Counts{{"FedEx", 2}, {"UPS", 1}}));
    EXPECT_EQ(columnValueCounts(*dataset, 0, std::span<const std::int64_t>(), 10), Counts{});
}

TEST(ColumnValueCounts, GivesUpPastTheLimitInOneRangeOrOnlyWhenMerged) {
    const DatasetPtr dataset = loadCsv(kShipments);
    EXPECT_TRUE(columnValueCounts(*dataset, 0, std::nullopt, 4).has_value());  // exactly the limit
    EXPECT_FALSE(columnValueCounts(*dataset, 0, std::nullopt, 3).has_value());
    // Ranges of two rows each see at most two texts; only their union passes the limit.
    ParallelRanges::ScopedGrain cut(2);
    EXPECT_FALSE(columnValueCounts(*dataset, 0, std::nullopt, 3).has_value());
    EXPECT_TRUE(columnValueCounts(*dataset, 0, std::nullopt, 4).has_value());
}
