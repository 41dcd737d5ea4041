// Joining range tallies: deal the groups into hash partitions, join each partition's share in
// range order, then combine the partitions' few figures.
#include "engine/operations/ColumnTallyMerge.h"

#include <algorithm>
#include <cmath>

#include "engine/core/NumberRule.h"

#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/TextIndexTable.h"

namespace {
constexpr std::size_t kPartitions = 64;  // hash partitions joined independently (a power of two)

std::size_t partitionOf(std::uint64_t hash) { return static_cast<std::size_t>(hash & (kPartitions - 1)); }

// The first eight bytes of `text` as a big-endian number, zero-padded: when two texts' prefixes
// differ, they order the texts as their bytes do.
// Moves the numbers of every range into `figures` in range order, releasing each range's copy,
// and sums them in that order: the order one pass adds them in, so the mean is the same to the bit.
template <typename Range>
void moveNumbers(std::vector<std::unique_ptr<Range>>& ranges, TallyFigures& figures) {
    std::size_t numberCount = 0;
    for (const auto& range : ranges) numberCount += range->numbers().size();
    figures.numbers.reserve(numberCount);
    for (const auto& range : ranges) {
        HugeVector<double>& numbers = range->numbers();
        figures.numbers.insert(figures.numbers.end(), numbers.begin(), numbers.end());
        HugeVector<double>().swap(numbers);
    }
    for (double number : figures.numbers) figures.numberSum += number;
}

std::uint64_t orderPrefix(std::string_view text) {
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(text.size(), 8); ++i) {
        prefix |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (56 - 8 * i);
    }
    return prefix;
}

// A value of the joined column: where it was first seen, and how often it occurs in all.
struct JoinedGroup {
    std::uint32_t range;
    std::uint32_t group;  // in that range's tally
    std::int64_t count;
    std::uint64_t prefix;  // orderPrefix of its form
};

// What a partition hands on: its group count and most frequent values.
struct PartitionFigures {
    std::int64_t groupCount = 0;
    std::vector<JoinedGroup> top;
};
}  // namespace

std::string keptText(std::string_view text) {
    if (text.size() <= kLongestKeptText) return std::string(text);
    std::size_t cut = kLongestKeptText;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return std::string(text.substr(0, cut)) + "\u2026";
}

TallyFigures tallyFigures(ColumnTally& tally, std::size_t topLimit) {
    TallyFigures figures;
    figures.nonNullCount = tally.nonNullCount();
    figures.groupCount = static_cast<std::int64_t>(tally.groupCount());
    if (tally.groupCount() != 0) {
        figures.smallest = keptText(tally.spelling(tally.smallestGroup()));
        figures.largest = keptText(tally.spelling(tally.largestGroup()));
    }
    for (std::uint32_t group : tally.mostFrequentGroups(topLimit)) {
        figures.top.emplace_back(keptText(tally.spelling(group)), tally.count(group));
    }
    figures.numbers = std::move(tally.numbers());
    figures.numberSum = tally.numberSum();
    figures.hasLeadingZeros = tally.hasLeadingZeros();
    return figures;
}

TallyFigures joinedTallyFigures(std::vector<std::unique_ptr<ColumnTally>>& ranges, std::size_t topLimit) {
    if (ranges.size() == 1) return tallyFigures(*ranges.front(), topLimit);
    const auto formOf = [&](const JoinedGroup& g) { return ranges[g.range]->key(g.group); };
    // (count, form) ranks before among the most frequent values: count descending, form ascending.
    const auto moreFrequent = [&](const JoinedGroup& a, const JoinedGroup& b) {
        if (a.count != b.count) return a.count > b.count;
        return a.prefix != b.prefix ? a.prefix < b.prefix : formOf(a) < formOf(b);
    };

    // Each range's groups, dealt into partitions (group numbers in first-appearance order).
    std::vector<std::vector<std::vector<std::uint32_t>>> dealt(ranges.size());
    ParallelRanges::forEachIndex(ranges.size(), [&](std::size_t r) {
        const ColumnTally& tally = *ranges[r];
        dealt[r].resize(kPartitions);
        for (std::uint32_t group = 0; group < tally.groupCount(); ++group) {
            dealt[r][partitionOf(TextIndexTable::hashOf(tally.key(group)))].push_back(group);
        }
    });

    std::vector<PartitionFigures> partitions(kPartitions);
    ParallelRanges::forEachIndex(kPartitions, [&](std::size_t p) {
        std::size_t expected = 0;
        for (const auto& range : dealt) expected += range[p].size();
        TextIndexTable table(expected);
        std::vector<JoinedGroup> joined;
        joined.reserve(expected);
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            const ColumnTally& tally = *ranges[r];
            for (std::uint32_t group : dealt[r][p]) {
                const std::string_view form = tally.key(group);
                const auto next = static_cast<std::uint32_t>(joined.size());
                const std::uint32_t found =
                    table.findOrInsert(form, next, [&](std::uint32_t i) { return formOf(joined[i]); });
                if (found == TextIndexTable::kAbsent) {
                    joined.push_back({static_cast<std::uint32_t>(r), group, tally.count(group), orderPrefix(form)});
                } else {
                    joined[found].count += tally.count(group);
                }
            }
            std::vector<std::uint32_t>().swap(dealt[r][p]);
        }
        PartitionFigures& figures = partitions[p];
        figures.groupCount = static_cast<std::int64_t>(joined.size());
        for (const JoinedGroup& g : joined) {
            if (figures.top.size() == topLimit && !moreFrequent(g, figures.top.back())) continue;
            figures.top.insert(std::upper_bound(figures.top.begin(), figures.top.end(), g, moreFrequent), g);
            if (figures.top.size() > topLimit) figures.top.pop_back();
        }
    });

    // Every value is in some range, so the smallest and largest are among the ranges' own.
    TallyFigures figures;
    std::optional<JoinedGroup> smallest;
    std::optional<JoinedGroup> largest;
    const auto before = [&](const JoinedGroup& a, const JoinedGroup& b) { return formOf(a) < formOf(b); };
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        const ColumnTally& tally = *ranges[r];
        if (tally.groupCount() == 0) continue;
        const JoinedGroup low{static_cast<std::uint32_t>(r), tally.smallestGroup(), 0, 0};
        const JoinedGroup high{static_cast<std::uint32_t>(r), tally.largestGroup(), 0, 0};
        if (!smallest || before(low, *smallest)) smallest = low;  // an equal form later is a later spelling
        if (!largest || before(*largest, high)) largest = high;
    }
    std::vector<JoinedGroup> top;
    for (const PartitionFigures& partition : partitions) {
        figures.groupCount += partition.groupCount;
        top.insert(top.end(), partition.top.begin(), partition.top.end());
    }
    std::sort(top.begin(), top.end(), moreFrequent);
    if (top.size() > topLimit) top.resize(topLimit);
    const auto spellingOf = [&](const JoinedGroup& g) { return keptText(ranges[g.range]->spelling(g.group)); };
    if (smallest) figures.smallest = spellingOf(*smallest);
    if (largest) figures.largest = spellingOf(*largest);
    for (const JoinedGroup& g : top) figures.top.emplace_back(spellingOf(g), g.count);

    for (const auto& range : ranges) {
        figures.nonNullCount += range->nonNullCount();
        figures.hasLeadingZeros = figures.hasLeadingZeros || range->hasLeadingZeros();
    }
    moveNumbers(ranges, figures);
    return figures;
}

DealtTexts::DealtTexts(std::string_view data, bool numeric, std::size_t expectedTexts)
    : data_(data), numeric_(numeric), partitions_(kPartitions) {
    // Hashing spreads texts evenly: room for an eighth more than the even share spares nearly
    // every regrowth copy, and the room left unused is never written.
    const std::size_t share = expectedTexts / kPartitions;
    for (Partition& partition : partitions_) partition.refs.reserve(share + share / 8 + 16);
    if (numeric_) numbers_.reserve(expectedTexts);
}

void DealtTexts::add(std::string_view text, bool inData) {
    if (text.empty()) return;  // a null cell counts nowhere
    if (numeric_) {
        // A number's text is parsed as written, as a tally does for every text.
        const std::optional<double> number = NumberRule::parse(text);
        if (number && std::isfinite(*number)) numbers_.push_back(*number);
    }
    const std::uint64_t hash = TextIndexTable::hashOf(TextOrder::nfcForm(text, nfcBuffer_));
    Partition& partition = partitions_[static_cast<std::size_t>(hash & (kPartitions - 1))];
    const bool fits = text.size() < kLengthMask;
    if (inData && fits && text.data() >= data_.data() && text.data() + text.size() <= data_.data() + data_.size()) {
        const auto start = static_cast<std::uint64_t>(text.data() - data_.data());
        if (start < kStartLimit) {
            partition.refs.push_back(start << kLengthBits | text.size());
            return;
        }
    }
    if (fits && partition.bytes.size() < kStartLimit) {
        partition.refs.push_back(kCopied | static_cast<std::uint64_t>(partition.bytes.size()) << kLengthBits |
                                 text.size());
        partition.bytes.insert(partition.bytes.end(), text.begin(), text.end());
        return;
    }
    if (!inData) text = partition.externalCopies.emplace_back(text);
    partition.external.push_back(text);
    partition.refs.push_back(kExternalText);
}

namespace {
// A value a partition's tally hands on as a candidate for the extremes or the top values: its
// NFC form (a view when that lies in the dataset's bytes, else a copy, since the tally and the
// dealt texts go before the candidates meet), its kept spelling and its count.
class PartitionValue {
public:
    PartitionValue(const ColumnTally& tally, std::uint32_t group, std::string_view data)
        : spelling_(keptText(tally.spelling(group))), count_(tally.count(group)) {
        const std::string_view form = tally.key(group);
        const bool inData = form.data() >= data.data() && form.data() + form.size() <= data.data() + data.size();
        if (inData) {
            formInData_ = form;
        } else {
            formCopy_.assign(form);
        }
    }
    std::string_view form() const { return formInData_.data() ? formInData_ : std::string_view(formCopy_); }
    const std::string& spelling() const { return spelling_; }
    std::int64_t count() const { return count_; }

private:
    std::string_view formInData_;
    std::string formCopy_;
    std::string spelling_;
    std::int64_t count_;
};

// What one partition's tally leaves once it is gone.
struct DealtPartitionFigures {
    std::int64_t nonNullCount = 0;
    std::int64_t groupCount = 0;
    bool hasLeadingZeros = false;
    std::optional<PartitionValue> smallest;
    std::optional<PartitionValue> largest;
    std::vector<PartitionValue> top;  // most frequent first
};
}  // namespace

TallyFigures partitionedTallyFigures(std::vector<std::unique_ptr<DealtTexts>>& ranges, ColumnType type,
                                     std::string_view data, std::size_t topLimit) {
    // Each partition is tallied, summed up and freed, with its dealt texts, before the next one
    // starts on the same core: only the partitions in progress hold a table at any moment.
    std::vector<DealtPartitionFigures> partitions(DealtTexts::kPartitions);
    ParallelRanges::forEachIndex(partitions.size(), [&](std::size_t p) {
        std::size_t expected = 0;
        for (const auto& range : ranges) expected += range->textCount(p);
        // Texts only: numbers were taken in cell order while dealing. The dealt texts outlive
        // the tally's views of them.
        ColumnTally tally(ColumnType::string, expected);
        tally.expectMostlyDistinct();  // the column was dealt because its values rarely repeat
        for (const auto& range : ranges)
            range->forEachText(p, [&](std::string_view text) { tally.add(text, /*inData=*/true); });
        tally.finish();

        DealtPartitionFigures& figures = partitions[p];
        figures.nonNullCount = tally.nonNullCount();
        figures.groupCount = static_cast<std::int64_t>(tally.groupCount());
        figures.hasLeadingZeros = tally.hasLeadingZeros();
        if (tally.groupCount() != 0) {
            figures.smallest.emplace(tally, tally.smallestGroup(), data);
            figures.largest.emplace(tally, tally.largestGroup(), data);
        }
        for (std::uint32_t group : tally.mostFrequentGroups(topLimit)) figures.top.emplace_back(tally, group, data);
        for (const auto& range : ranges) range->release(p);
    });

    // A value lives in one partition only: counts add up, and extremes and top values compete.
    TallyFigures figures;
    const PartitionValue* smallest = nullptr;
    const PartitionValue* largest = nullptr;
    std::vector<const PartitionValue*> top;
    for (const DealtPartitionFigures& partition : partitions) {
        figures.nonNullCount += partition.nonNullCount;
        figures.groupCount += partition.groupCount;
        figures.hasLeadingZeros = figures.hasLeadingZeros || partition.hasLeadingZeros;
        if (partition.groupCount == 0) continue;
        if (!smallest || partition.smallest->form() < smallest->form()) smallest = &*partition.smallest;
        if (!largest || largest->form() < partition.largest->form()) largest = &*partition.largest;
        for (const PartitionValue& value : partition.top) top.push_back(&value);
    }
    std::sort(top.begin(), top.end(), [](const PartitionValue* a, const PartitionValue* b) {
        return a->count() != b->count() ? a->count() > b->count() : a->form() < b->form();
    });
    if (top.size() > topLimit) top.resize(topLimit);
    if (smallest) figures.smallest = smallest->spelling();
    if (largest) figures.largest = largest->spelling();
    for (const PartitionValue* value : top) figures.top.emplace_back(value->spelling(), value->count());
    figures.hasLeadingZeros = figures.hasLeadingZeros || type == ColumnType::idLeadingZero;

    moveNumbers(ranges, figures);
    return figures;
}
