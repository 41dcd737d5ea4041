// DiffKeyTable: one side of a comparison, keyed. For every distinct row key (in its canonical
// form, so canonically equivalent keys meet) it knows the first and the last row with that key;
// walking the rows in order and stopping at each key's first row visits the keys in order of
// first appearance.
//
// The table holds no key texts: a slot is the key's first place among the rows read plus a few
// bits of its hash, and a key is read again from its row (KeyReader) when those bits match. One
// slot array per side, sized for every row at most three quarters full, is filled by all cores
// at once with compare-and-swap; each key keeps the smallest place that inserted it, so the
// result does not depend on timing. On large inputs every byte a table touches costs page
// faults, and a side costs about eleven bytes per row.
//
//     DiffKeyTable table(dataset, keyPosition);
//     DiffKeyTable::KeyReader reader = table.reader();
//     DiffKeyTable::Key key;
//     for (std::size_t place = 0; place < table.placeCount(); ++place)
//         if (table.isFirstPlace(place)) { reader.read(place, key); use(key.canonical, table.lastRow(place)); }
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/RowFieldReader.h"
#include "engine/core/TabularDataset.h"
#include "engine/operations/TextArena.h"

class DiffKeyTable {
public:
    // The rows a table reads, in order; none reads every row in file order.
    using RowList = std::optional<std::span<const std::int64_t>>;
    static constexpr std::size_t kNoPlace = SIZE_MAX;

    // A row's key, read and hashed. Its views point into the dataset or into its own storage.
    struct Key {
        std::string_view canonical;  // the NFC form keys meet by
        std::string_view shown;      // the key as read: differs only for texts NFC changes
        std::uint64_t hash = 0;      // hash of `canonical`

    private:
        friend class DiffKeyTable;
        std::string canonicalText;  // storage for `canonical` when it is not a view into the dataset
        std::string shownText;      // storage for `shown`, likewise
    };

    // Reads the keys of a table's rows; not thread-safe: one per thread, each from reader().
    class KeyReader {
    public:
        // Reads the key of the row at `place` (among the rows read) into `key`.
        void read(std::size_t place, Key& key);

    private:
        friend class DiffKeyTable;
        KeyReader(const DiffKeyTable& table, const RowFieldReader& fields) : table_(&table), fields_(fields) {}
        // Reads the key from the row itself.
        void decode(std::size_t place, Key& key);
        const DiffKeyTable* table_;
        RowFieldReader fields_;
    };

    // Reads the rows of `dataset` that `rows` lists (every row when none) and files each under
    // its key: the cell at `keyPosition` (a negative position means none), or "#" and the 1-based
    // row number when that is missing or empty. A key first appears, and last appears, in the
    // list's order. `dataset`, and the list, must outlive the table.
    DiffKeyTable(const TabularDataset& dataset, std::ptrdiff_t keyPosition, RowList rows = std::nullopt);
    DiffKeyTable(const DiffKeyTable&) = delete;
    DiffKeyTable& operator=(const DiffKeyTable&) = delete;

    KeyReader reader() const { return KeyReader(*this, fieldPrototype_); }
    // Rows read, and the row at a place among them.
    std::size_t placeCount() const { return placeCount_; }
    std::int64_t rowAt(std::size_t place) const { return rows_ ? (*rows_)[place] : static_cast<std::int64_t>(place); }
    // True when the row at `place` is the first with its key.
    bool isFirstPlace(std::size_t place) const {
        return (firstPlaces_[place / 64].load(std::memory_order_relaxed) >> (place % 64)) & 1;
    }
    // The last row with the key whose first place is `firstPlace`.
    std::int64_t lastRow(std::size_t firstPlace) const;
    // The first place of `key`, or kNoPlace; `reader` and `scratch` read candidates' keys.
    std::size_t find(const Key& key, KeyReader& reader, Key& scratch) const;
    // Frees the slots once no more look-ups come: find() and prefetch() must not be called after.
    void releaseLookups() {
        slotMemory_.reset();
        slots_ = nullptr;
    }
    // Starts loading the slot where a look-up of a key with `hash` begins.
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[home(hash)]); }

private:
    // A slot: the place + 1 in the low kPlaceBits (0 when free) and hash bits above them, so
    // that probing past other keys rarely has to read them.
    using Slot = std::uint64_t;
    static constexpr int kPlaceBits = 40;  // room for 2^40 − 1 rows
    static constexpr Slot kPlaceMask = (Slot{1} << kPlaceBits) - 1;
    struct Filer;  // one thread's share of the filing

    // The first slot to probe: the hash's low bits scaled to the slot count, which need not be
    // a power of two. The tag is taken from the high bits, apart from these.
    std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(hash << (64 - kPlaceBits)) * slotCount_) >> 64);
    }
    static Slot tagOf(std::uint64_t hash) { return hash & ~kPlaceMask; }
    void fileRows();

    const std::ptrdiff_t keyPosition_;
    const RowList rows_;
    const std::size_t placeCount_;
    const std::string_view bytes_;         // the dataset's bytes: keys that are views into them are not copied
    const RowFieldReader fieldPrototype_;  // copied per reader: a new one checks the whole buffer's UTF-8 again
    std::size_t slotCount_ = 0;
    std::shared_ptr<Slot[]> slotMemory_;  // slotCount_ slots, unmapped with the table
    Slot* slots_ = nullptr;
    std::unique_ptr<std::atomic<std::uint64_t>[]> firstPlaces_;    // one bit per place
    std::vector<std::pair<std::size_t, std::size_t>> lastPlaces_;  // (first place, last place) of repeated keys, sorted
    // Datasets whose cells are decoded rather than cut from the bytes keep each place's canonical
    // key, the keys as read where NFC changed them (places ascending), and the texts' storage;
    // readers use them once the fill is done (keysKept_).
    bool keysKept_ = false;
    std::vector<std::string_view> decodedKeys_;
    std::vector<std::pair<std::size_t, std::string_view>> decodedShownKeys_;
    std::vector<std::unique_ptr<TextArena>> decodedTexts_;
};
