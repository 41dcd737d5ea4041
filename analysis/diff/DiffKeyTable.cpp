// Building the key table. The key field is cut from the row with the shared field reader, so
// no row is decoded into owned strings while keys are collected. Large inputs go through three
// steps, each on all cores: the rows' keys are resolved and hashed by row range and the rows
// dealt into partitions by hash; each partition files its rows in row order in its own slot
// array (slots prefetched a few rows ahead: with tables far larger than the caches, waiting on
// memory is what insertion costs); finally the entries of
// all partitions are put in order of first appearance (range by range of rows) and the slots
// renumbered to match.
#include "analysis/diff/DiffKeyTable.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <optional>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "analysis/RowFieldReader.h"
#include "engine/core/TextOrder.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/TextIndexTable.h"

namespace {
constexpr std::size_t kLookahead = 16;       // rows resolved ahead of their insertion
constexpr std::size_t kPartitionCount = 64;  // hash partitions of a table over more than one range
constexpr int kPartitionShift = 32;          // partition bits: above those that pick a slot, below the tag

// The statistics' text hash: every bit mixed, and quicker than std::hash on the short keys
// columns hold.
std::uint64_t hashOf(std::string_view text) { return TextIndexTable::hashOf(text); }
}  // namespace

// A row's key, resolved and hashed, waiting for its insertion.
struct DiffKeyTable::PendingKey {
    std::string_view key;       // canonical key
    std::string_view shownKey;  // the key as read
    bool stable = true;         // both views point into the dataset's bytes
    std::int64_t row = 0;       // the row's index
    std::uint64_t hash = 0;     // hashOf(key)
    std::string keyText;        // storage for key when it is not a view into the dataset
    std::string shownText;      // storage for shownKey, likewise
};

// Resolves rows' keys; one per thread, each a copy of a first one (a new field reader would
// check the whole buffer's UTF-8 again).
class DiffKeyTable::KeyResolver {
public:
    KeyResolver(const TabularDataset& dataset, std::ptrdiff_t keyPosition)
        : bytes_(dataset.data.view()), reader_(dataset), keyPosition_(keyPosition) {}
    KeyResolver(const KeyResolver&) = default;

    void resolve(std::int64_t row, PendingKey& next) {
        std::string_view key;
        if (keyPosition_ >= 0) {
            const auto fields = reader_.read(row, static_cast<std::size_t>(keyPosition_) + 1);
            if (static_cast<std::size_t>(keyPosition_) < fields.size())
                key = fields[static_cast<std::size_t>(keyPosition_)];
        }
        next.row = row;
        if (key.empty()) {
            next.keyText = "#" + std::to_string(row + 1);
            next.key = next.shownKey = next.keyText;
            next.stable = false;
        } else if (TextOrder::isAscii(key) || (next.keyText = TextOrder::canonicalForm(key)) == key) {
            // A view into the dataset's bytes lives as long as the dataset; other texts are copied.
            next.stable = key.data() >= bytes_.data() && key.data() + key.size() <= bytes_.data() + bytes_.size();
            if (!next.stable) key = next.keyText.assign(key);
            next.key = next.shownKey = key;
        } else {
            next.shownText.assign(key);
            next.key = next.keyText;
            next.shownKey = next.shownText;
            next.stable = false;
        }
        next.hash = hashOf(next.key);
    }

private:
    std::string_view bytes_;
    RowFieldReader reader_;
    std::ptrdiff_t keyPosition_;
};

// Each row's key as the dealing step resolved it: a view that lives as long as the table. Plain
// members without initializers, so that the array of them is not zeroed up front.
struct ResolvedKey {
    const char* data;  // canonical key
    std::size_t size;
    std::uint64_t hash;  // hashOf(key)

    std::string_view key() const { return {data, size}; }
};

// The keys of one partition, filed in row order; entry indices are local until the end.
struct DiffKeyTable::Partition {
    struct Filed {
        Entry entry;
        std::int64_t firstRow;
    };
    HugeVector<Filed> filed;  // first appearance first; firstRow is the place among the rows read
    HugeVector<Slot> slots;   // local entry index + 1 and tag
    std::size_t slotMask = 0;
    std::vector<std::pair<std::size_t, std::string_view>> shown;  // (local entry, key as read) where NFC changed it
    std::vector<std::vector<std::uint32_t>> rowsByRange;          // the partition's rows: offsets within each range

    void reserve(std::size_t expected) {
        filed.reserve(expected);
        slots.assign(std::bit_ceil(expected * 2 + 2), Slot{0});
        slotMask = slots.size() - 1;
    }

    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots[hash & slotMask]); }

    // Files `row` under `key`; a new entry looks up its key as read with `shownKey()`.
    // `position` is the row's place among the rows read, which orders first appearances.
    template <typename ShownKey>
    void insert(const ResolvedKey& key, std::int64_t row, std::int64_t position, ShownKey&& shownKey) {
        const Slot tag = key.hash & ~kIndexMask;
        std::size_t at = key.hash & slotMask;
        for (;; at = (at + 1) & slotMask) {
            const Slot slot = slots[at];
            if (slot == 0) break;
            if ((slot & ~kIndexMask) == tag && filed[(slot & kIndexMask) - 1].entry.key == key.key()) {
                filed[(slot & kIndexMask) - 1].entry.lastRow = row;  // the last row with a key wins; its place stays
                return;
            }
        }
        if (const std::optional<std::string_view> shownText = shownKey()) shown.emplace_back(filed.size(), *shownText);
        filed.push_back({{key.key(), row}, position});
        slots[at] = tag | static_cast<Slot>(filed.size());
    }
};

void DiffKeyTable::fileRows(const TabularDataset& dataset, std::ptrdiff_t keyPosition, RowList rows,
                            std::vector<Partition>& partitions) {
    const KeyResolver firstResolver(dataset, keyPosition);
    // Ranges, partitions and the arrays below count places among the rows read; rowAt() names the row.
    const auto rowCount = placeCount(dataset, rows);
    const auto rowAt = [rows](std::size_t place) { return rows ? (*rows)[place] : static_cast<std::int64_t>(place); };
    const std::vector<std::size_t> starts = ParallelRanges::boundaries(rowCount);
    const std::size_t rangeCount = starts.size() - 1;
    const std::size_t partitionCount = partitions.size();
    for (Partition& partition : partitions) partition.rowsByRange.resize(rangeCount);

    // Resolve every row's key, in ranges, and deal the rows into partitions by its hash.
    std::unique_ptr<ResolvedKey[]> rowKeys(new ResolvedKey[rowCount]);  // every entry written before it is read
    rangeKeys_.resize(rangeCount);
    ParallelRanges::forEachIndex(rangeCount, [&](std::size_t r) {
        KeyResolver resolver(firstResolver);
        RangeKeys& kept = rangeKeys_[r];
        PendingKey key;
        for (std::size_t row = starts[r]; row < starts[r + 1]; ++row) {
            resolver.resolve(rowAt(row), key);
            const std::string_view stableKey =
                key.stable ? key.key : std::string_view(kept.owned.emplace_back(key.key));
            if (key.shownKey != key.key) kept.shown.emplace_back(row, kept.owned.emplace_back(key.shownKey));
            rowKeys[row] = {stableKey.data(), stableKey.size(), key.hash};
            const std::size_t p = (key.hash >> kPartitionShift) & partitionMask_;
            partitions[p].rowsByRange[r].push_back(static_cast<std::uint32_t>(row - starts[r]));
        }
    });

    // File each partition's rows in row order.
    ParallelRanges::forEachIndex(partitionCount, [&](std::size_t p) {
        Partition& partition = partitions[p];
        std::size_t expected = 0;
        for (const auto& places : partition.rowsByRange) expected += places.size();
        partition.reserve(expected);
        for (std::size_t r = 0; r < rangeCount; ++r) {
            const std::vector<std::uint32_t>& places = partition.rowsByRange[r];
            const auto& shown = rangeKeys_[r].shown;
            for (std::size_t i = 0; i < places.size(); ++i) {
                if (i + kLookahead < places.size())
                    partition.prefetch(rowKeys[starts[r] + places[i + kLookahead]].hash);
                const auto row = static_cast<std::int64_t>(starts[r] + places[i]);
                partition.insert(rowKeys[static_cast<std::size_t>(row)], rowAt(static_cast<std::size_t>(row)), row,
                                 [&]() -> std::optional<std::string_view> {
                                     if (shown.empty()) return std::nullopt;
                                     const auto found = std::lower_bound(
                                         shown.begin(), shown.end(), row,
                                         [](const auto& entry, std::int64_t value) { return entry.first < value; });
                                     if (found == shown.end() || found->first != row) return std::nullopt;
                                     return found->second;
                                 });
            }
            std::vector<std::uint32_t>().swap(partition.rowsByRange[r]);
        }
    });
    rowKeys.reset();  // before the entries are ordered, which needs as much again
}

std::size_t DiffKeyTable::placeCount(const TabularDataset& dataset, RowList rows) {
    return rows ? rows->size() : static_cast<std::size_t>(dataset.rowCount());
}

DiffKeyTable::DiffKeyTable(const TabularDataset& dataset, std::ptrdiff_t keyPosition, RowList rows) {
    const bool split = ParallelRanges::boundaries(placeCount(dataset, rows)).size() > 2;
    std::vector<Partition> partitions(split ? kPartitionCount : 1);
    partitionMask_ = partitions.size() - 1;
    fileRows(dataset, keyPosition, rows, partitions);

    // Entries of all partitions in order of first appearance. Each partition's entries are in
    // that order already; every range of rows gathers the entries first seen in it, ordered by
    // a row-indexed array, and then writes each entry's global index over its first row.
    const std::vector<std::size_t> starts = ParallelRanges::boundaries(placeCount(dataset, rows));
    const std::size_t rangeCount = starts.size() - 1;
    std::vector<std::vector<std::size_t>> cuts(partitions.size(), std::vector<std::size_t>(rangeCount + 1));
    ParallelRanges::forEachIndex(partitions.size(), [&](std::size_t p) {
        const auto& filed = partitions[p].filed;
        for (std::size_t r = 0; r <= rangeCount; ++r) {
            cuts[p][r] = static_cast<std::size_t>(
                std::lower_bound(filed.begin(), filed.end(), static_cast<std::int64_t>(starts[r]),
                                 [](const Partition::Filed& f, std::int64_t row) { return f.firstRow < row; }) -
                filed.begin());
        }
    });
    std::vector<std::size_t> offsets(rangeCount + 1, 0);
    for (std::size_t r = 0; r <= rangeCount; ++r) {
        for (std::size_t p = 0; p < partitions.size(); ++p) offsets[r] += cuts[p][r];
    }
    entries_.resize(offsets[rangeCount]);
    constexpr std::uint64_t kNoEntry = UINT64_MAX;
    constexpr int kLocalBits = 40;
    ParallelRanges::forEachIndex(rangeCount, [&](std::size_t r) {
        std::vector<std::uint64_t> byRow(starts[r + 1] - starts[r],
                                         kNoEntry);  // (partition, local index) first seen there
        for (std::size_t p = 0; p < partitions.size(); ++p) {
            for (std::size_t i = cuts[p][r]; i < cuts[p][r + 1]; ++i) {
                byRow[static_cast<std::size_t>(partitions[p].filed[i].firstRow) - starts[r]] =
                    (std::uint64_t{p} << kLocalBits) | i;
            }
        }
        std::size_t global = offsets[r];
        for (std::uint64_t place : byRow) {
            if (place == kNoEntry) continue;
            Partition::Filed& filed =
                partitions[place >> kLocalBits].filed[place & ((std::uint64_t{1} << kLocalBits) - 1)];
            entries_[global] = filed.entry;
            filed.firstRow = static_cast<std::int64_t>(global++);  // from here on: the global index
        }
    });
    ParallelRanges::forEachIndex(partitions.size(), [&](std::size_t p) {
        const auto& filed = partitions[p].filed;
        for (Slot& slot : partitions[p].slots) {
            if (slot != 0) slot = (slot & ~kIndexMask) | static_cast<Slot>(filed[(slot & kIndexMask) - 1].firstRow + 1);
        }
    });
    slots_.resize(partitions.size());
    for (std::size_t p = 0; p < partitions.size(); ++p) {
        for (const auto& [local, shown] : partitions[p].shown) {
            shownKeys_.emplace(static_cast<std::size_t>(partitions[p].filed[local].firstRow), shown);
        }
        slots_[p].swap(partitions[p].slots);
        HugeVector<Partition::Filed>().swap(partitions[p].filed);
    }
}

const HugeVector<DiffKeyTable::Slot>& DiffKeyTable::slotsFor(std::uint64_t hash) const {
    return slots_[(hash >> kPartitionShift) & partitionMask_];
}

const DiffKeyTable::Entry* DiffKeyTable::find(std::string_view key) const {
    const std::uint64_t hash = hashOf(key);
    const Slot tag = hash & ~kIndexMask;
    const HugeVector<Slot>& slots = slotsFor(hash);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot slot = slots[at];
        if (slot == 0) return nullptr;
        if ((slot & ~kIndexMask) == tag && entries_[(slot & kIndexMask) - 1].key == key) {
            return &entries_[(slot & kIndexMask) - 1];
        }
    }
}

void DiffKeyTable::prefetch(std::string_view key) const {
    const std::uint64_t hash = hashOf(key);
    const HugeVector<Slot>& slots = slotsFor(hash);
    __builtin_prefetch(&slots[hash & (slots.size() - 1)]);
}

std::string_view DiffKeyTable::shownKey(const Entry& entry) const {
    if (shownKeys_.empty()) return entry.key;
    auto found = shownKeys_.find(static_cast<std::size_t>(&entry - entries_.data()));
    return found == shownKeys_.end() ? entry.key : found->second;
}
