// Building the key table: the key field is cut from the row with the shared field reader, so
// no row is decoded into owned strings while keys are collected. Keys are resolved and hashed a
// few rows ahead of their insertion and their slots prefetched: with a table far larger than the
// caches, waiting on memory is what insertion costs.
#include "analysis/DiffKeyTable.h"

#include <array>
#include <bit>
#include <functional>

#include "engine/core/TextOrder.h"
#include "analysis/RowFieldReader.h"

namespace {
constexpr std::size_t kLookahead = 16;  // rows resolved ahead of their insertion

std::uint64_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }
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

DiffKeyTable::DiffKeyTable(const TabularDataset& dataset, std::ptrdiff_t keyPosition) {
    const std::int64_t rowCount = dataset.rowCount();
    entries_.reserve(static_cast<std::size_t>(rowCount));
    // At most half full, so probe runs stay short.
    slots_.assign(std::bit_ceil(static_cast<std::size_t>(rowCount) * 2 + 2), Slot{0});
    slotMask_ = slots_.size() - 1;

    const std::string_view bytes = dataset.data.view();
    RowFieldReader reader(dataset);
    std::array<PendingKey, kLookahead> pending;
    const auto resolve = [&](std::int64_t row, PendingKey& next) {
        std::string_view key;
        if (keyPosition >= 0) {
            const auto fields = reader.read(row, static_cast<std::size_t>(keyPosition) + 1);
            if (static_cast<std::size_t>(keyPosition) < fields.size()) key = fields[static_cast<std::size_t>(keyPosition)];
        }
        next.row = row;
        if (key.empty()) {
            next.keyText = "#" + std::to_string(row + 1);
            next.key = next.shownKey = next.keyText;
            next.stable = false;
        } else if (TextOrder::isAscii(key) || (next.keyText = TextOrder::canonicalForm(key)) == key) {
            // A view into the dataset's bytes lives as long as the dataset; other texts are copied.
            next.stable = key.data() >= bytes.data() && key.data() + key.size() <= bytes.data() + bytes.size();
            if (!next.stable) key = next.keyText.assign(key);
            next.key = next.shownKey = key;
        } else {
            next.shownText.assign(key);
            next.key = next.keyText;
            next.shownKey = next.shownText;
            next.stable = false;
        }
        next.hash = hashOf(next.key);
        __builtin_prefetch(&slots_[next.hash & slotMask_]);
    };

    for (std::int64_t row = 0; row < rowCount + static_cast<std::int64_t>(kLookahead); ++row) {
        PendingKey& next = pending[static_cast<std::size_t>(row) % kLookahead];
        if (row >= static_cast<std::int64_t>(kLookahead)) insert(next);
        if (row < rowCount) resolve(row, next);
    }
}

const DiffKeyTable::Entry* DiffKeyTable::find(std::string_view key) const {
    const std::uint64_t hash = hashOf(key);
    const Slot tag = hash & ~kIndexMask;
    for (std::size_t at = hash & slotMask_;; at = (at + 1) & slotMask_) {
        const Slot slot = slots_[at];
        if (slot == 0) return nullptr;
        if ((slot & ~kIndexMask) == tag && entries_[(slot & kIndexMask) - 1].key == key) {
            return &entries_[(slot & kIndexMask) - 1];
        }
    }
}

void DiffKeyTable::prefetch(std::string_view key) const { __builtin_prefetch(&slots_[hashOf(key) & slotMask_]); }

std::string_view DiffKeyTable::shownKey(const Entry& entry) const {
    if (shownKeys_.empty()) return entry.key;
    auto found = shownKeys_.find(static_cast<std::size_t>(&entry - entries_.data()));
    return found == shownKeys_.end() ? entry.key : found->second;
}

void DiffKeyTable::insert(const PendingKey& pending) {
    const Slot tag = pending.hash & ~kIndexMask;
    std::size_t at = pending.hash & slotMask_;
    for (;; at = (at + 1) & slotMask_) {
        const Slot slot = slots_[at];
        if (slot == 0) break;
        if ((slot & ~kIndexMask) == tag && entries_[(slot & kIndexMask) - 1].key == pending.key) {
            entries_[(slot & kIndexMask) - 1].lastRow = pending.row;  // the last row with a key wins; its place stays
            return;
        }
    }
    const std::string_view key = pending.stable ? pending.key : keep(pending.key);
    if (pending.shownKey != pending.key) shownKeys_.emplace(entries_.size(), keep(pending.shownKey));
    entries_.push_back({key, pending.row});
    slots_[at] = tag | static_cast<Slot>(entries_.size());
}

std::string_view DiffKeyTable::keep(std::string_view text) { return ownedKeys_.emplace_back(text); }
