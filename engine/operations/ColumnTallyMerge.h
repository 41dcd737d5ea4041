// TallyFigures: what the column statistics keep of a ColumnTally, taken from one tally or joined
// from the tallies of consecutive ranges of the same texts. Joined figures are exactly those one
// tally over all the texts would give: counts add up, a group's spelling is its first one in the
// earliest range, numbers stay in cell order and are summed in that order.
//
// Ranges are joined by hash partition on all cores: each range's groups are dealt into
// partitions by their NFC form's hash, and each partition joins its share of every range, in
// range order, in its own table. A value falls into one partition only, so the partitions'
// group counts add up and their smallest, largest and most frequent values compete fairly.
//
//     std::vector<std::unique_ptr<ColumnTally>> ranges = ...;  // finished, in text order
//     TallyFigures figures = joinedTallyFigures(ranges, 5);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/HugePageAllocator.h"
#include "engine/operations/ColumnTally.h"

struct TallyFigures {
    std::int64_t nonNullCount = 0;                             // non-empty texts
    std::int64_t groupCount = 0;                               // distinct NFC forms
    std::optional<std::string> smallest;                       // spelling of the smallest form
    std::optional<std::string> largest;                        // spelling of the largest form
    std::vector<std::pair<std::string, std::int64_t>> top;     // (spelling, count): count descending, form ascending
    HugeVector<double> numbers;                                // finite numbers in cell order
    double numberSum = 0;                                      // their sum in cell order
    bool hasLeadingZeros = false;
};

// The figures of one finished tally; its numbers are moved out.
TallyFigures tallyFigures(ColumnTally& tally, std::size_t topLimit);
// The figures of finished tallies over consecutive ranges, in range order; numbers are moved out.
TallyFigures joinedTallyFigures(std::vector<std::unique_ptr<ColumnTally>>& ranges, std::size_t topLimit);
