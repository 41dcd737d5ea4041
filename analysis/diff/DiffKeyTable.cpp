// Building the key table. Rows are read by ranges on all cores; each range reads its keys a few
// rows ahead of their insertion and prefetches their slots (with tables far larger than the
// caches, waiting on memory is what insertion costs), then inserts them into the one slot array
// by compare-and-swap. A key found already in place keeps the smaller of the two places, and the
// larger one is noted as a candidate for its last row; both are the same whatever order the
// threads arrive in. Finally the first places are marked in a bitmap, and the last rows of
// repeated keys gathered into one sorted list.
#include "analysis/diff/DiffKeyTable.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <unordered_map>

#include "engine/core/HugePageAllocator.h"
#include "engine/core/TextOrder.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/TextIndexTable.h"

namespace {
constexpr std::size_t kLookahead = 16;  // rows read ahead of their insertion

// Zero-filled slots straight from the kernel: pages no key lands in are never touched, so a key
// column of few values costs little whatever the row count.
std::shared_ptr<std::uint64_t[]> zeroedSlots(std::size_t count) {
    const std::size_t bytes = count * sizeof(std::uint64_t);
    void* memory = hugepage_detail::allocateBytes(bytes);
    if (bytes < hugepage_detail::kMapThreshold) std::fill_n(static_cast<std::uint64_t*>(memory), count, 0);
    return {static_cast<std::uint64_t*>(memory),
            [bytes](std::uint64_t* slots) { hugepage_detail::releaseBytes(slots, bytes); }};
}
}  // namespace

void DiffKeyTable::KeyReader::read(std::size_t place, Key& key) {
    const DiffKeyTable& table = *table_;
    if (table.keysKept_) {
        key.canonical = key.shown = table.decodedKeys_[place];
        const auto& shown = table.decodedShownKeys_;
        const auto found = std::lower_bound(shown.begin(), shown.end(), std::pair{place, std::string_view()});
        if (found != shown.end() && found->first == place) key.shown = found->second;
        key.hash = TextIndexTable::hashOf(key.canonical);
        return;
    }
    decode(place, key);
}

void DiffKeyTable::KeyReader::decode(std::size_t place, Key& key) {
    const DiffKeyTable& table = *table_;
    const std::int64_t row = table.rowAt(place);
    std::string_view text;
    if (table.keyPosition_ >= 0) {
        const auto position = static_cast<std::size_t>(table.keyPosition_);
        const auto fields = fields_.read(row, position + 1);
        if (position < fields.size()) text = fields[position];
    }
    if (text.empty()) {
        key.canonicalText = "#" + std::to_string(row + 1);
        key.canonical = key.shown = key.canonicalText;
    } else if (TextOrder::isAscii(text) || (key.canonicalText = TextOrder::canonicalForm(text)) == text) {
        // A view into the dataset's bytes lives as long as the dataset; other texts are copied.
        const std::string_view bytes = table.bytes_;
        const bool stable = text.data() >= bytes.data() && text.data() + text.size() <= bytes.data() + bytes.size();
        if (!stable) text = key.canonicalText.assign(text);
        key.canonical = key.shown = text;
    } else {
        key.shownText.assign(text);
        key.canonical = key.canonicalText;
        key.shown = key.shownText;
    }
    key.hash = TextIndexTable::hashOf(key.canonical);
}

// One range of rows being filed: its readers, and the repeated keys it met.
struct DiffKeyTable::Filer {
    explicit Filer(DiffKeyTable& owner) : table(owner), reader(owner.reader()) {}

    // Files the row at `place`, whose key is `key`.
    void insert(const Key& key, std::size_t place) {
        const Slot tag = tagOf(key.hash);
        const std::size_t slotCount = table.slotCount_;
        for (std::size_t at = table.home(key.hash);; at = at + 1 == slotCount ? 0 : at + 1) {
            std::atomic_ref<Slot> slot(table.slots_[at]);
            Slot seen = slot.load(std::memory_order_acquire);
            if (seen == 0) {
                if (slot.compare_exchange_strong(seen, tag | (place + 1), std::memory_order_acq_rel)) return;
                // Another row took the slot first: `seen` is now its value, looked at below.
            }
            if ((seen & ~kPlaceMask) != tag) continue;
            reader.read((seen & kPlaceMask) - 1, scratch);
            if (scratch.canonical != key.canonical) continue;
            // The same key: the slot keeps the smaller place. Only rows with this key ever
            // replace it, so the key stays the same through a failed exchange.
            while (place < (seen & kPlaceMask) - 1) {
                if (slot.compare_exchange_weak(seen, tag | (place + 1), std::memory_order_acq_rel)) break;
            }
            std::size_t& last = lastPlaces[at];
            last = std::max({last, place, static_cast<std::size_t>((seen & kPlaceMask) - 1)});
            return;
        }
    }

    DiffKeyTable& table;
    KeyReader reader;
    Key scratch;                                              // a candidate's key, read to compare
    std::unordered_map<std::size_t, std::size_t> lastPlaces;  // slot → largest place seen with its key
};

DiffKeyTable::DiffKeyTable(const TabularDataset& dataset, std::ptrdiff_t keyPosition, RowList rows)
    : keyPosition_(keyPosition), rows_(rows),
      placeCount_(rows ? rows->size() : static_cast<std::size_t>(dataset.rowCount())), bytes_(dataset.data.view()),
      fieldPrototype_(dataset) {
    // At most three quarters full even when every row has a key of its own.
    slotCount_ = placeCount_ + placeCount_ / 3 + 16;
    slotMemory_ = zeroedSlots(slotCount_);
    slots_ = slotMemory_.get();
    firstPlaces_ = std::make_unique<std::atomic<std::uint64_t>[]>(placeCount_ / 64 + 1);
    fileRows();
}

void DiffKeyTable::fileRows() {
    // A dataset whose cells are decoded keeps every key as read: reading one again later would
    // decode its whole row.
    const bool keepKeys = !fieldPrototype_.readsStoredBytes();
    if (keepKeys) decodedKeys_.resize(placeCount_);
    struct RangeResult {
        std::unordered_map<std::size_t, std::size_t> lastPlaces;  // see Filer
        std::unique_ptr<TextArena> texts;                         // the kept keys' storage
        std::vector<std::pair<std::size_t, std::string_view>> shown;
    };
    std::vector<RangeResult> ranges =
        ParallelRanges::map<RangeResult>(placeCount_, [&](std::size_t begin, std::size_t end) {
            RangeResult range;
            if (keepKeys) range.texts = std::make_unique<TextArena>();
            Filer filer(*this);
            KeyReader reader = this->reader();
            std::array<Key, kLookahead> ahead;
            for (std::size_t place = begin; place < end + kLookahead; ++place) {
                Key& key = ahead[place % kLookahead];
                if (place >= begin + kLookahead) filer.insert(key, place - kLookahead);
                if (place >= end) continue;
                reader.decode(place, key);
                prefetch(key.hash);
                if (!keepKeys) continue;
                decodedKeys_[place] = range.texts->store(key.canonical);
                if (key.shown != key.canonical) range.shown.emplace_back(place, range.texts->store(key.shown));
            }
            range.lastPlaces = std::move(filer.lastPlaces);
            return range;
        });
    std::vector<std::unordered_map<std::size_t, std::size_t>> repeated;
    for (RangeResult& range : ranges) {
        repeated.push_back(std::move(range.lastPlaces));
        if (!keepKeys) continue;
        decodedShownKeys_.insert(decodedShownKeys_.end(), range.shown.begin(), range.shown.end());
        decodedTexts_.push_back(std::move(range.texts));
    }
    keysKept_ = keepKeys;

    // Every key's first place is in its slot now; mark them.
    ParallelRanges::map<char>(slotCount_, [&](std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end; ++at) {
            if (slots_[at] == 0) continue;
            const std::size_t place = (slots_[at] & kPlaceMask) - 1;
            firstPlaces_[place / 64].fetch_or(std::uint64_t{1} << (place % 64), std::memory_order_relaxed);
        }
        return char{1};
    });

    for (const auto& range : repeated) {
        for (const auto& [at, last] : range) lastPlaces_.emplace_back((slots_[at] & kPlaceMask) - 1, last);
    }
    // A key repeated across ranges appears once per range: keep its largest last place.
    std::sort(lastPlaces_.begin(), lastPlaces_.end());
    auto kept = lastPlaces_.begin();
    for (auto it = lastPlaces_.begin(); it != lastPlaces_.end(); ++it) {
        if (kept != lastPlaces_.begin() && std::prev(kept)->first == it->first) {
            std::prev(kept)->second = it->second;  // sorted: the later one is larger
        } else {
            *kept++ = *it;
        }
    }
    lastPlaces_.erase(kept, lastPlaces_.end());
    lastPlaces_.shrink_to_fit();
}

std::int64_t DiffKeyTable::lastRow(std::size_t firstPlace) const {
    const auto found = std::lower_bound(lastPlaces_.begin(), lastPlaces_.end(), std::pair{firstPlace, std::size_t{0}});
    const bool repeated = found != lastPlaces_.end() && found->first == firstPlace;
    return rowAt(repeated ? found->second : firstPlace);
}

std::size_t DiffKeyTable::find(const Key& key, KeyReader& reader, Key& scratch) const {
    const Slot tag = tagOf(key.hash);
    for (std::size_t at = home(key.hash);; at = at + 1 == slotCount_ ? 0 : at + 1) {
        const Slot slot = slots_[at];
        if (slot == 0) return kNoPlace;
        if ((slot & ~kPlaceMask) != tag) continue;
        const std::size_t place = (slot & kPlaceMask) - 1;
        reader.read(place, scratch);
        if (scratch.canonical == key.canonical) return place;
    }
}
