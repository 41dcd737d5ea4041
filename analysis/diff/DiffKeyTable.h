// DiffKeyTable: one side of a comparison, keyed. For every distinct row key (in its canonical
// form, so canonically equivalent keys meet) it records the index of the last row with that key,
// and it keeps the keys in the order of their first appearance. Keys are views into the
// dataset's bytes wherever possible; only keys that had to be unescaped, normalized or made up
// from a row number are owned here.
//
// Keys are resolved by ranges of rows and dealt into hash partitions, each with its own
// open-addressing slot array (a power-of-two count), so that large tables are built on all
// cores: every partition files its rows in row order, which keeps "first appearance" and "last
// row" exactly what one pass gives.
// The table is compact on purpose: on large inputs every byte it touches costs page faults.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/HugePageAllocator.h"
#include "engine/core/TabularDataset.h"

class DiffKeyTable {
public:
    struct Entry {
        std::string_view key;  // canonical (NFC) key text
        std::int64_t lastRow;  // index of the last row with this key
    };

    // The rows a table reads, in order; none reads every row in file order.
    using RowList = std::optional<std::span<const std::int64_t>>;

    // Reads the rows of `dataset` that `rows` lists (every row when none) and files each under
    // its key: the cell at `keyPosition` (a negative position means none), or "#" and the 1-based
    // row number when that is missing or empty. A key first appears, and last appears, in the
    // list's order. `dataset`, and the list, must outlive the table.
    DiffKeyTable(const TabularDataset& dataset, std::ptrdiff_t keyPosition, RowList rows = std::nullopt);
    DiffKeyTable(const DiffKeyTable&) = delete;
    DiffKeyTable& operator=(const DiffKeyTable&) = delete;

    // Distinct keys in order of first appearance.
    const HugeVector<Entry>& entries() const { return entries_; }
    // The entry whose canonical key is `key`, or null.
    const Entry* find(std::string_view key) const;
    // Starts loading the slot where a look-up of `key` begins, a little ahead of its find().
    void prefetch(std::string_view key) const;
    // The key of `entry` as it was first read (it differs from the canonical key only for
    // texts that NFC changes).
    std::string_view shownKey(const Entry& entry) const;

private:
    // What one range of rows resolved besides the views: the texts they point to where they do
    // not point into the dataset, and the keys as read where NFC changed them.
    struct RangeKeys {
        std::deque<std::string> owned;                                 // key texts that are not views into the dataset
        std::vector<std::pair<std::int64_t, std::string_view>> shown;  // (row, key as read), rows ascending
    };
    struct PendingKey;
    struct Partition;
    class KeyResolver;

    // One slot: the entry index + 1 in the low bits (0 when free) and a few hash bits above it,
    // so probing past other keys rarely has to touch their entries.
    using Slot = std::uint64_t;
    static constexpr int kIndexBits = 40;  // room for 2^40 − 1 distinct keys
    static constexpr Slot kIndexMask = (Slot{1} << kIndexBits) - 1;

    void fileRows(const TabularDataset& dataset, std::ptrdiff_t keyPosition, RowList rows,
                  std::vector<Partition>& partitions);
    static std::size_t placeCount(const TabularDataset& dataset, RowList rows);
    const HugeVector<Slot>& slotsFor(std::uint64_t hash) const;

    // Both arrays are read at random: huge pages keep those reads from also missing the TLB.
    HugeVector<Entry> entries_;            // distinct keys, first appearance first
    std::vector<HugeVector<Slot>> slots_;  // per partition: power-of-two count, at most half in use
    std::size_t partitionMask_ = 0;        // slots_.size() - 1
    std::vector<RangeKeys> rangeKeys_;     // per range of rows: key texts that are not views into the dataset
    std::unordered_map<std::size_t, std::string_view> shownKeys_;  // entry index → key as read, where NFC changed it
};
