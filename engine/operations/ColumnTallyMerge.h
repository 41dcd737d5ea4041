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
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
// finite numbers in cell order. A text that lies in the dataset's bytes is referred to by its
// place there, eight bytes whatever its length; only the others (unescaped, decoded) are copied,
// back to back in their partition. A column of ids then costs eight bytes per row here.
class DealtTexts {
public:
    static constexpr std::size_t kPartitions = 64;  // a power of two

    // `data`: the dataset's bytes, which the texts handed over as in the data point into.
    // `expectedTexts`: the texts to come at most, for sizing the partitions.
    DealtTexts(std::string_view data, bool numeric, std::size_t expectedTexts);

    // `inData`: the text lives as long as the dataset (see forEachColumnText); it is then
    // referred to instead of copied.
    void add(std::string_view text, bool inData);

    // Calls visit(text) for the texts of partition `p` in cell order. The texts referred to lie
    // all over the data: each is prefetched a few texts before its visit.
    template <typename Visit>
    void forEachText(std::size_t p, Visit&& visit) const {
        const Partition& partition = partitions_[p];
        const std::size_t count = partition.refs.size();
        std::size_t external = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kLookahead < count) __builtin_prefetch(textOf(partition, partition.refs[i + kLookahead]).data());
            const std::uint64_t ref = partition.refs[i];
            visit(ref == kExternalText ? partition.external[external++] : textOf(partition, ref));
        }
    }
    std::size_t textCount(std::size_t p) const { return partitions_[p].refs.size(); }
    // Frees partition `p` once it has been tallied and the views of its texts are gone.
    void release(std::size_t p) { partitions_[p] = Partition(); }
    HugeVector<double>& numbers() { return numbers_; }

private:
    // A text's reference: its length in the low kLengthBits, its start above them, and kCopied
    // when the start is in the partition's own bytes rather than the data. Texts too long or too
    // far in for the fields are kExternalText, with their views in `external`.
    struct Partition {
        HugeVector<std::uint64_t> refs;          // the texts, cell order
        HugeVector<char> bytes;                  // the copied texts, back to back
        std::vector<std::string_view> external;  // the texts the fields cannot hold, cell order
        std::deque<std::string> externalCopies;  // those of them that do not live in the data
    };
    static constexpr int kLengthBits = 24;
    static constexpr int kStartBits = 63 - kLengthBits;
    static constexpr std::uint64_t kCopied = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kExternalText = UINT64_MAX;
    static constexpr std::uint64_t kLengthMask = (std::uint64_t{1} << kLengthBits) - 1;
    static constexpr std::uint64_t kStartLimit = std::uint64_t{1} << kStartBits;
    static constexpr std::size_t kLookahead = 8;  // texts between a prefetch and its visit

    std::string_view textOf(const Partition& partition, std::uint64_t ref) const {
        if (ref == kExternalText) return {};
        const std::uint64_t start = (ref & ~kCopied) >> kLengthBits;
        const char* base = (ref & kCopied) ? partition.bytes.data() : data_.data();
        return {base + start, static_cast<std::size_t>(ref & kLengthMask)};
    }

    std::string_view data_;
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
// The figures of the texts dealt from consecutive ranges (in range order) of a column of `type`
// whose dataset's bytes are `data`: each partition is tallied on its own, on all cores, and freed
// as soon as it is; numbers are moved out.
TallyFigures partitionedTallyFigures(std::vector<std::unique_ptr<DealtTexts>>& ranges, ColumnType type,
                                     std::string_view data, std::size_t topLimit);
