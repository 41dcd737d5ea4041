// Joining range tallies: deal the groups into hash partitions, join each partition's share in
// range order, then combine the partitions' few figures.
#include "engine/operations/ColumnTallyMerge.h"

#include <algorithm>

#include "engine/operations/ParallelRanges.h"
#include "engine/operations/TextIndexTable.h"

namespace {
constexpr std::size_t kPartitions = 64;  // hash partitions joined independently (a power of two)

std::size_t partitionOf(std::uint64_t hash) { return static_cast<std::size_t>(hash & (kPartitions - 1)); }

// A value of the joined column: where it was first seen, and how often it occurs in all.
struct JoinedGroup {
    std::uint32_t range;
    std::uint32_t group;  // in that range's tally
    std::int64_t count;
};

// True when (count a, form a) ranks before (count b, form b) among the most frequent values.
bool moreFrequent(std::int64_t countA, std::string_view formA, std::int64_t countB, std::string_view formB) {
    return countA != countB ? countA > countB : formA < formB;
}

// What a partition hands on: its group count, extreme values and most frequent ones.
struct PartitionFigures {
    std::int64_t groupCount = 0;
    std::optional<JoinedGroup> smallest;
    std::optional<JoinedGroup> largest;
    std::vector<JoinedGroup> top;
};
}  // namespace

TallyFigures tallyFigures(ColumnTally& tally, std::size_t topLimit) {
    TallyFigures figures;
    figures.nonNullCount = tally.nonNullCount();
    figures.groupCount = static_cast<std::int64_t>(tally.groupCount());
    if (tally.groupCount() != 0) {
        figures.smallest = std::string(tally.spelling(tally.smallestGroup()));
        figures.largest = std::string(tally.spelling(tally.largestGroup()));
    }
    for (std::uint32_t group : tally.mostFrequentGroups(topLimit)) {
        figures.top.emplace_back(std::string(tally.spelling(group)), tally.count(group));
    }
    figures.numbers = std::move(tally.numbers());
    figures.numberSum = tally.numberSum();
    figures.hasLeadingZeros = tally.hasLeadingZeros();
    return figures;
}

TallyFigures joinedTallyFigures(std::vector<std::unique_ptr<ColumnTally>>& ranges, std::size_t topLimit) {
    if (ranges.size() == 1) return tallyFigures(*ranges.front(), topLimit);
    const auto formOf = [&](const JoinedGroup& g) { return ranges[g.range]->key(g.group); };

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
                    joined.push_back({static_cast<std::uint32_t>(r), group, tally.count(group)});
                } else {
                    joined[found].count += tally.count(group);
                }
            }
            std::vector<std::uint32_t>().swap(dealt[r][p]);
        }
        PartitionFigures& figures = partitions[p];
        figures.groupCount = static_cast<std::int64_t>(joined.size());
        const auto byCount = [&](const JoinedGroup& a, const JoinedGroup& b) {
            return moreFrequent(a.count, formOf(a), b.count, formOf(b));
        };
        for (const JoinedGroup& g : joined) {
            if (!figures.smallest || formOf(g) < formOf(*figures.smallest)) figures.smallest = g;
            if (!figures.largest || formOf(*figures.largest) < formOf(g)) figures.largest = g;
            if (figures.top.size() == topLimit && !byCount(g, figures.top.back())) continue;
            figures.top.insert(std::upper_bound(figures.top.begin(), figures.top.end(), g, byCount), g);
            if (figures.top.size() > topLimit) figures.top.pop_back();
        }
    });

    TallyFigures figures;
    std::optional<JoinedGroup> smallest;
    std::optional<JoinedGroup> largest;
    std::vector<JoinedGroup> top;
    for (const PartitionFigures& partition : partitions) {
        figures.groupCount += partition.groupCount;
        if (partition.smallest && (!smallest || formOf(*partition.smallest) < formOf(*smallest))) smallest = partition.smallest;
        if (partition.largest && (!largest || formOf(*largest) < formOf(*partition.largest))) largest = partition.largest;
        top.insert(top.end(), partition.top.begin(), partition.top.end());
    }
    std::sort(top.begin(), top.end(), [&](const JoinedGroup& a, const JoinedGroup& b) {
        return moreFrequent(a.count, formOf(a), b.count, formOf(b));
    });
    if (top.size() > topLimit) top.resize(topLimit);
    const auto spellingOf = [&](const JoinedGroup& g) { return std::string(ranges[g.range]->spelling(g.group)); };
    if (smallest) figures.smallest = spellingOf(*smallest);
    if (largest) figures.largest = spellingOf(*largest);
    for (const JoinedGroup& g : top) figures.top.emplace_back(spellingOf(g), g.count);

    std::size_t numberCount = 0;
    for (const auto& range : ranges) {
        figures.nonNullCount += range->nonNullCount();
        figures.hasLeadingZeros = figures.hasLeadingZeros || range->hasLeadingZeros();
        numberCount += range->numbers().size();
    }
    figures.numbers.reserve(numberCount);
    for (const auto& range : ranges) {
        HugeVector<double>& numbers = range->numbers();
        figures.numbers.insert(figures.numbers.end(), numbers.begin(), numbers.end());
        HugeVector<double>().swap(numbers);
    }
    for (double number : figures.numbers) figures.numberSum += number;  // the order one pass adds them in
    return figures;
}
