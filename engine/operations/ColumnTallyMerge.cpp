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

void DealtTexts::add(std::string_view text, bool inData) {
    if (text.empty()) return;  // a null cell counts nowhere
    if (numeric_) {
        // A number's text is parsed as written, as a tally does for every text.
        const std::optional<double> number = NumberRule::parse(text);
        if (number && std::isfinite(*number)) numbers_.push_back(*number);
    }
    const std::uint64_t hash = TextIndexTable::hashOf(TextOrder::nfcForm(text, nfcBuffer_));
    Partition& partition = partitions_[static_cast<std::size_t>(hash & (kPartitions - 1))];
    if (inData && text.size() > kLongestCopiedText) {
        partition.external.push_back(text);
        partition.ends.push_back(kExternalText);
        return;
    }
    partition.bytes.insert(partition.bytes.end(), text.begin(), text.end());
    partition.ends.push_back(partition.bytes.size());
}

TallyFigures partitionedTallyFigures(std::vector<std::unique_ptr<DealtTexts>>& ranges, ColumnType type,
                                     std::size_t topLimit) {
    std::vector<std::unique_ptr<ColumnTally>> partitions(DealtTexts::kPartitions);
    ParallelRanges::forEachIndex(partitions.size(), [&](std::size_t p) {
        std::size_t expected = 0;
        for (const auto& range : ranges) expected += range->textCount(p);
        // Texts only: numbers were taken in cell order while dealing. The dealt copies outlive
        // the tally's views of them.
        auto tally = std::make_unique<ColumnTally>(ColumnType::string, expected);
        tally->expectMostlyDistinct();  // the column was dealt because its values rarely repeat
        for (const auto& range : ranges)
            range->forEachText(p, [&](std::string_view text) { tally->add(text, /*inData=*/true); });
        tally->finish();
        partitions[p] = std::move(tally);
    });

    // A value lives in one partition only: counts add up, and extremes and top values compete.
    struct Candidate {
        const ColumnTally* tally;
        std::uint32_t group;
    };
    const auto formOf = [](const Candidate& c) { return c.tally->key(c.group); };
    TallyFigures figures;
    std::optional<Candidate> smallest;
    std::optional<Candidate> largest;
    std::vector<Candidate> top;
    for (const auto& tally : partitions) {
        figures.nonNullCount += tally->nonNullCount();
        figures.groupCount += static_cast<std::int64_t>(tally->groupCount());
        figures.hasLeadingZeros = figures.hasLeadingZeros || tally->hasLeadingZeros();
        if (tally->groupCount() == 0) continue;
        const Candidate low{tally.get(), tally->smallestGroup()};
        const Candidate high{tally.get(), tally->largestGroup()};
        if (!smallest || formOf(low) < formOf(*smallest)) smallest = low;
        if (!largest || formOf(*largest) < formOf(high)) largest = high;
        for (std::uint32_t group : tally->mostFrequentGroups(topLimit)) top.push_back({tally.get(), group});
    }
    std::sort(top.begin(), top.end(), [&](const Candidate& a, const Candidate& b) {
        const std::int64_t countA = a.tally->count(a.group);
        const std::int64_t countB = b.tally->count(b.group);
        return countA != countB ? countA > countB : formOf(a) < formOf(b);
    });
    if (top.size() > topLimit) top.resize(topLimit);
    const auto spellingOf = [](const Candidate& c) { return keptText(c.tally->spelling(c.group)); };
    if (smallest) figures.smallest = spellingOf(*smallest);
    if (largest) figures.largest = spellingOf(*largest);
    for (const Candidate& c : top) figures.top.emplace_back(spellingOf(c), c.tally->count(c.group));
    figures.hasLeadingZeros = figures.hasLeadingZeros || type == ColumnType::idLeadingZero;

    moveNumbers(ranges, figures);
    return figures;
}
