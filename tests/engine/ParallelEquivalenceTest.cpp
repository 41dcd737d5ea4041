// The operations cut into ranges on several threads give exactly what one pass gives: the same
// filtered rows, the same sort order with the same ties, the same statistics. Datasets hold ties,
// NaN and infinities, empty cells, canonically equivalent non-ASCII spellings and repeated
// values; grains of a few rows cut them at awkward places.
#include <gtest/gtest.h>

#include <algorithm>

#include "OperationsFixtures.h"
#include "engine/operations/ColumnStatistics.h"
#include "engine/operations/FirstSortedRows.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"
#include "support/TestRandom.h"

namespace {
const char* const kNumbers[] = {"1", "2", "2", "-0", "0", "1e3", "NaN", "inf", "-inf", "", "007", "2.50", "x", "-3"};
const char* const kTexts[] = {
    "caf\xC3\xA9", "cafe\xCC\x81", "Cafe",         "",  "b", "b", "\xC3\x85ngstr\xC3\xB6m", "\xE2\x84\xAB", "A\xCC\x8A",
    "zeta",        "\"q,\"",       "customs hold", "10"};

// Rows of: an id with repeats, a mostly numeric column, a text column, and a serial whose values
// rarely repeat (statistics tally such columns by value partition); as CSV or JSON Lines.
std::string randomRows(TestRandom& random, int rows, bool json) {
    std::string text = json ? "" : "id,amount,label,serial\n";
    for (int row = 0; row < rows; ++row) {
        const std::string id = "K" + std::to_string(random.next(static_cast<unsigned>(rows / 2)));
        const char* spellings[] = {"", "", "", "caf\xC3\xA9", "cafe\xCC\x81", "0"};
        const std::string serial = random.next(30) == 0
                                       ? std::string("0") + random.pick(spellings)
                                       : std::to_string(row % 40 == 39 ? row - 1 : row) + random.pick(spellings);
        const std::string amount = random.pick(kNumbers);
        const std::string label = random.pick(kTexts);
        if (json) {
            std::string escaped;
            for (char c : label) escaped += c == '"' ? std::string("\\\"") : std::string(1, c);
            text += "{\"id\":\"" + id + "\",\"amount\":\"" + amount + "\",\"label\":\"" + escaped + "\",\"serial\":\"" +
                    serial + "\"}\n";
        } else {
            const bool quote = label.find_first_of(",\"") != std::string::npos;
            std::string field = label;
            if (quote) {
                field = "\"";
                for (char c : label) field += c == '"' ? std::string("\"\"") : std::string(1, c);
                field += "\"";
            }
            text += id + "," + amount + "," + field + "," + serial + "\n";
        }
    }
    return text;
}

std::vector<DatasetPtr> datasets() {
    TestRandom random{99};
    return {loadCsv(randomRows(random, 1000, false)),
            loadCsv(randomRows(random, 500, false),
                    {ColumnType::string, ColumnType::doubleValue, ColumnType::string, ColumnType::integer}),
            TabularEngine::loadData(ByteBuffer::copyOf(randomRows(random, 600, true)), std::nullopt, "r.jsonl",
                                    TabularFormat::jsonl)};
}

// A shuffled part of the rows with some rows listed twice: a list that is not in row order.
RowIndices shuffledSubset(std::int64_t rowCount, TestRandom& random) {
    RowIndices rows;
    for (std::int64_t i = 0; i < rowCount; ++i) {
        if (random.next(3)) rows.push_back(i);
        if (random.next(20) == 0) rows.push_back(i);
    }
    for (std::size_t i = rows.size(); i > 1; --i) std::swap(rows[i - 1], rows[random.next(static_cast<unsigned>(i))]);
    return rows;
}

constexpr std::size_t kGrains[] = {1, 3, 7, 97};  // ranges of one row, a few rows, and uneven ones
constexpr std::size_t kOnePass = SIZE_MAX;        // one range: the single-threaded pass
}  // namespace

TEST(ParallelEquivalence, FilterGivesTheRowsOfOnePass) {
    for (const DatasetPtr& dataset : datasets()) {
        for (const char* query :
             {"b", "CAFE", "k1", "\"q", "caf\xC3\xA9", "\xC3\xA5ngstr", "^K1\\d$", "^$", "2\\.5|inf"}) {
            for (bool caseSensitive : {false, true}) {
                const bool isRegex = std::string_view(query).find_first_of("^\\|$") != std::string_view::npos;
                RowIndices expected;
                {
                    const ParallelRanges::ScopedGrain onePass(kOnePass);
                    expected = filterRowIndices(*dataset, query, isRegex, caseSensitive);
                }
                for (std::size_t grain : kGrains) {
                    const ParallelRanges::ScopedGrain ranges(grain);
                    EXPECT_EQ(filterRowIndices(*dataset, query, isRegex, caseSensitive), expected)
                        << "query '" << query << "' grain " << grain;
                }
            }
        }
    }
}

TEST(ParallelEquivalence, SortAndItsFirstRowsKeepTheOrderAndTiesOfOnePass) {
    TestRandom random{3};
    for (const DatasetPtr& dataset : datasets()) {
        const RowIndices all = firstRows(dataset->rowCount());
        const RowIndices subset = shuffledSubset(dataset->rowCount(), random);
        for (std::int64_t column = 0; column < dataset->columnCount(); ++column) {
            for (bool ascending : {true, false}) {
                for (const RowIndices* from : {&all, &subset}) {
                    RowIndices expected;
                    {
                        const ParallelRanges::ScopedGrain onePass(kOnePass);
                        expected = sortedRowIndices(*dataset, *from, column, ascending);
                    }
                    for (std::size_t grain : kGrains) {
                        const ParallelRanges::ScopedGrain ranges(grain);
                        EXPECT_EQ(sortedRowIndices(*dataset, *from, column, ascending), expected)
                            << "column " << column << " ascending " << ascending << " grain " << grain
                            << (from == &all ? " all rows" : " subset");
                        // The first rows alone, kept in a bounded heap per range, are the order's first rows
                        // (ranges of one row would only repeat the one-row case, slowly).
                        if (grain == 1) continue;
                        for (std::size_t count : {std::size_t{1}, std::size_t{9}}) {
                            const auto end =
                                expected.begin() + static_cast<std::ptrdiff_t>(std::min(count, expected.size()));
                            EXPECT_EQ(firstSortedRowIndices(*dataset, *from, column, ascending, count),
                                      RowIndices(expected.begin(), end))
                                << "column " << column << " grain " << grain << " first " << count;
                        }
                    }
                }
            }
        }
    }
}

TEST(ParallelEquivalence, StatisticsEqualThoseOfOnePass) {
    TestRandom random{4};
    for (const DatasetPtr& dataset : datasets()) {
        const RowIndices subset = shuffledSubset(dataset->rowCount(), random);
        for (std::int64_t column = 0; column < dataset->columnCount(); ++column) {
            for (bool allRows : {true, false}) {
                const auto rows = allRows ? std::nullopt : std::optional<std::span<const std::int64_t>>(subset);
                ColumnStats expected;
                {
                    const ParallelRanges::ScopedGrain onePass(kOnePass);
                    expected = computeColumnStats(*dataset, column, rows);
                }
                for (std::size_t grain : kGrains) {
                    const ParallelRanges::ScopedGrain ranges(grain);
                    EXPECT_EQ(computeColumnStats(*dataset, column, rows), expected)
                        << "column " << column << " grain " << grain << (allRows ? " all rows" : " subset");
                }
            }
        }
    }
}
