// sortedRowIndicesByKeys: each key turns every entry into one 64-bit word whose unsigned order is
// the key's order with its direction applied, and records (word, position) are sorted by stable
// radix sorts, so entries equal in every key stay in input order. Two ways:
//  - leading keys on text columns whose value combinations are few (at most kMaxGroups): every
//    entry gets its group, the leading keys' text ranks combined into one number; the records
//    are laid out group by group in one stable scatter, and each group is sorted by the last key
//    on its own, small groups side by side on every core, in cache;
//  - otherwise least-significant key first: after the pass of the first key, entries are
//    ordered by it, its ties by the second key, and so on.
// Both give the same order.
//
// The word of a key:
//  - a number of a numeric column: its order-preserving bit pattern (numberKey), at most
//    kLargestNumberKey in both directions; NaN just above it, after every number;
//  - any other text: kTextBase plus the text's rank among the key's distinct texts (NFC forms,
//    ranked once), so all texts follow the numbers in both directions.
// Reading the column runs over ranges on every core, each with its own table of distinct texts;
// the ranges' distinct texts are then ranked together.
#include "engine/operations/MultiKeySorting.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/HugePageAllocator.h"
#include "engine/core/NumberRule.h"
#include "engine/core/TextOrder.h"
#include "engine/operations/ColumnTextScanner.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/NumberSortKey.h"
#include "engine/operations/RadixSort.h"
#include "engine/operations/RowSorting.h"
#include "engine/operations/TextArena.h"
#include "engine/operations/TextIndexTable.h"

namespace {
constexpr std::uint64_t kLargestNumberKey = 0xFFF0000000000000ULL;  // +inf ascending, -inf descending
constexpr std::uint64_t kNaNKey = kLargestNumberKey + 1;
constexpr std::uint64_t kTextBase = 0xFFF1000000000000ULL;  // texts: kTextBase + rank (rank < 2^32)
constexpr std::size_t kMaxGroups = 4096;  // combinations of the leading keys' values sorted group by group

#pragma pack(push, 1)
struct KeyRecord {
    std::uint64_t key;       // the current key's word
    std::uint32_t position;  // position of the entry in the input list
};
#pragma pack(pop)
static_assert(sizeof(KeyRecord) == 12);

// Every array below is filled on every core before it is read: zeroing it first would cost one
// core a pass over tens of megabytes.
template <typename T>
using FilledLater = UnwrittenHugeVector<T>;

std::uint64_t numberKey(double value, bool ascending) { return numberSortKey(value, ascending, kNaNKey); }

// The distinct texts (NFC forms) one range of entries read, numbered in the order met.
class DistinctTexts {
public:
    explicit DistinctTexts(std::size_t expected) : table_(std::min<std::size_t>(expected, 4096)) {}

    std::uint32_t add(std::string_view text) {
        const std::string_view nfc = TextOrder::nfcForm(text, buffer_);
        const auto next = static_cast<std::uint32_t>(keys_.size());
        const std::uint32_t found = table_.findOrInsert(nfc, next, [&](std::uint32_t i) { return keys_[i]; });
        if (found != TextIndexTable::kAbsent) return found;
        keys_.push_back(arena_.store(nfc));
        return next;
    }

    const std::vector<std::string_view>& keys() const { return keys_; }

private:
    TextIndexTable table_;
    std::vector<std::string_view> keys_;
    TextArena arena_;
    std::string buffer_;
};

struct RangeTexts {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::unique_ptr<DistinctTexts> texts;
};

bool isNumericColumn(const TabularDataset& dataset, std::int64_t column) {
    const auto position = static_cast<std::size_t>(column);
    return position < dataset.columnTypes.size() && isNumeric(dataset.columnTypes[position]);
}

// Fills words[position] with the key's word for every entry of `from`; returns how many distinct
// texts it met (their words are kTextBase + 0 … kTextBase + that count − 1).
std::size_t readKeyWords(const TabularDataset& dataset, std::span<const std::int64_t> from, const SortKey& key,
                         FilledLater<std::uint64_t>& words) {
    const bool numeric = isNumericColumn(dataset, key.column);
    // Texts first get kTextBase + their range's distinct number, then their rank over all ranges.
    std::vector<RangeTexts> ranges =
        ParallelRanges::map<RangeTexts>(from.size(), [&](std::size_t begin, std::size_t end) {
            RangeTexts range{begin, end, std::make_unique<DistinctTexts>(numeric ? 64 : end - begin)};
            std::size_t position = begin;
            forEachColumnText(dataset, key.column, from.subspan(begin, end - begin), [&](std::string_view text, bool) {
                if (numeric) {
                    if (const std::optional<double> number = NumberRule::parse(text)) {
                        words[position++] = numberKey(*number, key.ascending);
                        return;
                    }
                }
                words[position++] = kTextBase + range.texts->add(text);
            });
            return range;
        });

    struct Distinct {
        std::string_view text;
        std::uint32_t range;
        std::uint32_t local;
    };
    std::vector<Distinct> all;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        const auto& keys = ranges[r].texts->keys();
        for (std::size_t i = 0; i < keys.size(); ++i)
            all.push_back({keys[i], static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(i)});
    }
    if (all.empty()) return 0;
    ParallelRanges::sort(all.begin(), all.end(), [](const Distinct& x, const Distinct& y) { return x.text < y.text; });
    std::vector<std::vector<std::uint32_t>> rank(ranges.size());
    for (std::size_t r = 0; r < ranges.size(); ++r) rank[r].resize(ranges[r].texts->keys().size());
    std::uint32_t current = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i > 0 && all[i].text != all[i - 1].text) ++current;
        rank[all[i].range][all[i].local] = current;
    }
    const std::uint32_t top = current;
    ParallelRanges::forEachIndex(ranges.size(), [&](std::size_t r) {
        for (std::size_t i = ranges[r].begin; i < ranges[r].end; ++i) {
            if (words[i] < kTextBase) continue;
            const std::uint32_t ascendingRank = rank[r][static_cast<std::size_t>(words[i] - kTextBase)];
            words[i] = kTextBase + (key.ascending ? ascendingRank : top - ascendingRank);
        }
    });
    return std::size_t{top} + 1;
}

// The group of every entry under the leading keys: a number whose order is theirs (each key's
// text rank, the first key most significant) and the count of groups; nothing when a leading key
// is on a numeric column or the groups would number more than kMaxGroups.
std::optional<std::size_t> readLeadingGroups(const TabularDataset& dataset, std::span<const std::int64_t> from,
                                             std::span<const SortKey> leading, FilledLater<std::uint64_t>& words,
                                             FilledLater<std::uint32_t>& groups) {
    for (const SortKey& key : leading) {
        if (isNumericColumn(dataset, key.column)) return std::nullopt;
    }
    std::size_t groupCount = 1;
    for (std::size_t k = 0; k < leading.size(); ++k) {
        const std::size_t distinct = readKeyWords(dataset, from, leading[k], words);
        if (groupCount * distinct > kMaxGroups) return std::nullopt;
        const bool first = k == 0;
        const auto scale = static_cast<std::uint32_t>(distinct);
        ParallelRanges::forEachItem(from.size(), [&](std::size_t i) {
            const auto rank = static_cast<std::uint32_t>(words[i] - kTextBase);
            groups[i] = first ? rank : groups[i] * scale + rank;
        });
        groupCount *= std::max<std::size_t>(distinct, 1);
    }
    return groupCount;
}

// Entries laid out group by group, in input order within a group, then every group sorted by the
// last key with the stable radix sort: the order of the least-significant-first passes, with one
// scatter for the leading keys and sorts that fit in a core's cache.
void sortWithinGroups(std::span<const std::uint32_t> groups, std::size_t groupCount,
                      const FilledLater<std::uint64_t>& lastWords, std::span<KeyRecord> records,
                      std::span<KeyRecord> scratch) {
    const std::size_t count = records.size();
    const std::vector<std::size_t> starts = ParallelRanges::boundaries(count);
    const std::size_t ranges = starts.size() - 1;
    std::vector<std::vector<std::size_t>> next(ranges, std::vector<std::size_t>(groupCount, 0));
    ParallelRanges::forEachIndex(ranges, [&](std::size_t r) {
        for (std::size_t i = starts[r]; i < starts[r + 1]; ++i) ++next[r][groups[i]];
    });
    std::vector<std::size_t> groupStart(groupCount + 1, 0);
    std::size_t offset = 0;
    for (std::size_t g = 0; g < groupCount; ++g) {
        groupStart[g] = offset;
        for (std::size_t r = 0; r < ranges; ++r) {
            const std::size_t size = next[r][g];
            next[r][g] = offset;
            offset += size;
        }
    }
    groupStart[groupCount] = offset;
    ParallelRanges::forEachIndex(ranges, [&](std::size_t r) {
        std::vector<std::size_t>& at = next[r];
        for (std::size_t i = starts[r]; i < starts[r + 1]; ++i)
            records[at[groups[i]]++] = {lastWords[i], static_cast<std::uint32_t>(i)};
    });
    // A large group is sorted on every core; the others side by side, one per core. A group of
    // less than a core's share keeps its core busy no longer than the largest share would.
    const std::size_t largeGroup =
        std::max<std::size_t>(8 * ParallelRanges::grainSetting().load(), count / std::max(1u, EngineThreads::count()));
    std::vector<std::size_t> small;
    for (std::size_t g = 0; g < groupCount; ++g) {
        const std::size_t begin = groupStart[g];
        const std::size_t size = groupStart[g + 1] - begin;
        if (size >= largeGroup) {
            parallelRadixSortByKey(records.subspan(begin, size), scratch.subspan(begin, size));
        } else if (size > 1) {
            small.push_back(g);
        }
    }
    ParallelRanges::forEachIndex(small.size(), [&](std::size_t s) {
        const std::size_t begin = groupStart[small[s]];
        const std::size_t size = groupStart[small[s] + 1] - begin;
        radixSortByKey(records.subspan(begin, size), scratch.subspan(begin, size));
    });
}

// The general way: one stable radix sort per key, the last key first.
void sortKeyByKey(const TabularDataset& dataset, std::span<const std::int64_t> from, std::span<const SortKey> keys,
                  FilledLater<std::uint64_t>& words, std::span<KeyRecord> records, std::span<KeyRecord> scratch) {
    ParallelRanges::forEachItem(records.size(),
                                [&](std::size_t i) { records[i].position = static_cast<std::uint32_t>(i); });
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        readKeyWords(dataset, from, *key, words);
        ParallelRanges::forEachItem(records.size(),
                                    [&](std::size_t i) { records[i].key = words[records[i].position]; });
        parallelRadixSortByKey(records, scratch);
    }
}
}  // namespace

RowIndices sortedRowIndicesByKeys(const TabularDataset& dataset, std::span<const std::int64_t> from,
                                  std::span<const SortKey> keys) {
    std::vector<SortKey> valid;
    for (const SortKey& key : keys) {
        if (key.column >= 0 && key.column < dataset.columnCount()) valid.push_back(key);
    }
    // Positions are 32-bit: a longer list (over 32 GiB of indices) cannot be held anyway.
    if (valid.empty() || from.size() > UINT32_MAX) return RowIndices(from.begin(), from.end());
    if (valid.size() == 1) return sortedRowIndices(dataset, from, valid.front().column, valid.front().ascending);

    const std::size_t count = from.size();
    FilledLater<KeyRecord> records(count);
    FilledLater<KeyRecord> scratch(count);
    FilledLater<std::uint64_t> words(count);
    const std::span<KeyRecord> recordSpan(records.data(), count);
    const std::span<KeyRecord> scratchSpan(scratch.data(), count);
    const std::span<const SortKey> leading = std::span<const SortKey>(valid).first(valid.size() - 1);
    FilledLater<std::uint32_t> groups(count);
    if (const std::optional<std::size_t> groupCount = readLeadingGroups(dataset, from, leading, words, groups)) {
        readKeyWords(dataset, from, valid.back(), words);
        sortWithinGroups(std::span<const std::uint32_t>(groups.data(), count), *groupCount, words, recordSpan,
                         scratchSpan);
    } else {
        FilledLater<std::uint32_t>().swap(groups);
        sortKeyByKey(dataset, from, valid, words, recordSpan, scratchSpan);
    }
    RowIndices result = rowIndicesToFill(count);
    ParallelRanges::forEachItem(count, [&](std::size_t i) { result[i] = from[records[i].position]; });
    return result;
}
