// TallyFigures: what the column statistics keep of a ColumnTally, taken from one tally or joined
// from the tallies of consecutive ranges of the same texts. Joined figures are exactly those one
// tally over all the texts would give: counts add up, a group's spelling is its first one in the
// earliest range, numbers stay in cell order and are summed in that order.
//
// Columns whose values rarely repeat are better dealt into value partitions before any tally:
// DealtTexts does that for one range, and partitionedTallyFigures tallies each partition once.
//
// Ranges are joined by hash partition on all cores: each range's groups are dealt into
// partitions by their NFC form's hash, and each partition joins its share of every range, in
// range order, in its own table. A value falls into one partition only, so the partitions'
// group counts add up and their most frequent values compete fairly; the smallest and largest
// values are the smallest and largest of the ranges' own.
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
    std::int64_t nonNullCount = 0;                          // non-empty texts
    std::int64_t groupCount = 0;                            // distinct NFC forms
    std::optional<std::string> smallest;                    // spelling of the smallest form
    std::optional<std::string> largest;                     // spelling of the largest form
    std::vector<std::pair<std::string, std::int64_t>> top;  // (spelling, count): count descending, form ascending
    HugeVector<double> numbers;                             // finite numbers in cell order
    double numberSum = 0;                                   // their sum in cell order
    bool hasLeadingZeros = false;
};

// One range's texts dealt into value partitions by the hash of their NFC form, with the range's
// finite numbers in cell order. Each partition's texts are copied back to back, so that tallying
// a partition later reads its texts in order instead of all over the data.
class DealtTexts {
public:
    static constexpr std::size_t kPartitions = 64;  // a power of two

    explicit DealtTexts(bool numeric) : numeric_(numeric), partitions_(kPartitions) {}

    // `inData`: the text lives as long as the dataset (see forEachColumnText); a long one is then
    // referred to instead of copied.
    void add(std::string_view text, bool inData);

    // Calls visit(text) for the texts of partition `p` in cell order.
    template <typename Visit>
    void forEachText(std::size_t p, Visit&& visit) const {
        const Partition& partition = partitions_[p];
        std::uint64_t start = 0;
        std::size_t external = 0;
        for (std::uint64_t end : partition.ends) {
            if (end & kExternalText) [[unlikely]] {
                visit(partition.external[external++]);
                continue;
            }
            visit(std::string_view(partition.bytes.data() + start, end - start));
            start = end;
        }
    }
    std::size_t textCount(std::size_t p) const { return partitions_[p].ends.size(); }
    HugeVector<double>& numbers() { return numbers_; }

private:
    struct Partition {
        HugeVector<char> bytes;                  // the texts, back to back
        HugeVector<std::uint64_t> ends;          // where each text ends in bytes, or kExternalText
        std::vector<std::string_view> external;  // the long texts in the data, in cell order
    };
    static constexpr std::uint64_t kExternalText = std::uint64_t{1} << 63;
    static constexpr std::size_t kLongestCopiedText = 4096;  // longer texts in the data are not copied

    bool numeric_;
    std::vector<Partition> partitions_;
    HugeVector<double> numbers_;  // finite numbers, cell order
    std::string nfcBuffer_;
};

// The longest text the figures keep of a value (smallest, largest, top values). A longer value
// is cut at a character boundary and ends in "…", which says it was cut: a freak cell of
// gigabytes is then not copied into each figure, and nothing reads that much of a value.
inline constexpr std::size_t kLongestKeptText = std::size_t{1} << 20;
std::string keptText(std::string_view text);

// The figures of one finished tally; its numbers are moved out.
TallyFigures tallyFigures(ColumnTally& tally, std::size_t topLimit);
// The figures of finished tallies over consecutive ranges, in range order; numbers are moved out.
TallyFigures joinedTallyFigures(std::vector<std::unique_ptr<ColumnTally>>& ranges, std::size_t topLimit);
// The figures of the texts dealt from consecutive ranges (in range order) of a column of `type`:
// each partition is tallied on its own, on all cores; numbers are moved out.
TallyFigures partitionedTallyFigures(std::vector<std::unique_ptr<DealtTexts>>& ranges, ColumnType type,
                                     std::size_t topLimit);
