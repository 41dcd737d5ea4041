// TextIndexTable: an open-addressing hash table from texts to small integer indices, for
// grouping the values of a column. It stores only (hash, index) pairs; the texts themselves stay
// wherever the caller keeps them (a list of groups), found again through `textAt`. Linear
// probing in one flat array keeps a lookup to about one cache miss, where a node-based map needs
// several, and `prefetch` lets a caller that knows its next texts overlap those misses.
//
// A slot's position comes from the high bits of the stored 32-bit tag alone, so growing the table
// moves slots by their tags without hashing (or even reading) a single text again.
//
//     TextIndexTable table(4096);
//     const std::uint64_t hash = TextIndexTable::hashOf(text);
//     std::uint32_t index = table.findOrInsert(text, hash, groups.size(), [&](std::uint32_t i) { return groups[i].text; });
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/HugePageAllocator.h"

class TextIndexTable {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;  // findOrInsert's answer for a new text

    // Room for about `expected` texts before the first growth.
    explicit TextIndexTable(std::size_t expected) { resize(capacityFor(expected)); }

    // Makes room for `expected` texts in all, so that storing that many needs no further growth.
    void reserve(std::size_t expected) {
        const std::size_t capacity = capacityFor(expected);
        if (capacity > slots_.size()) resize(capacity);
    }

    // The hash findOrInsert and prefetch take for `text`. Each word is folded in with one
    // multiplication, and one strong finalizer at the end spreads the result: a full mix per word
    // would triple the cost of the 9–16-byte texts common in columns. Texts shorter than 8 bytes
    // are read with two overlapping loads instead of a byte copy, since most values are that short.
    static std::uint64_t hashOf(std::string_view text) {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ n;
        if (n >= 8) {
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8) hash = fold(hash, load64(p + i));
            if (i < n) hash = fold(hash, load64(p + n - 8));  // the tail, overlapping the last word
        } else if (n >= 4) {
            hash = fold(hash, load32(p) | (static_cast<std::uint64_t>(load32(p + n - 4)) << 32));
        } else if (n > 0) {
            const auto byte = [&](std::size_t i) {
                return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
            };
            hash = fold(hash, byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16));
        }
        return mix(hash);
    }

    // Starts loading the slot where a lookup of `hash` begins, so that a lookup a few texts later
    // finds it in cache. Only a hint: a growth in between makes it useless, not wrong.
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[home(tagOf(hash))], 1); }

    // The index stored for `text` (whose hashOf is `hash`), or kAbsent after storing `newIndex`
    // for it. `textAt(i)` must return the text stored under index i; after a kAbsent answer the
    // caller makes `newIndex` refer to a text equal to `text` before the next call.
    template <typename TextAt>
    std::uint32_t findOrInsert(std::string_view text, std::uint64_t hash, std::uint32_t newIndex, TextAt&& textAt) {
        if ((size_ + 1) * 4 > slots_.size() * 3) resize(slots_.size() * 2);
        const std::uint32_t tag = tagOf(hash);
        for (std::size_t at = home(tag);; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (slot.index == kEmpty) {
                slot = Slot{tag, newIndex};
                ++size_;
                return kAbsent;
            }
            if (slot.tag == tag && sameText(textAt(slot.index), text)) return slot.index;
        }
    }

    // findOrInsert for a caller that has not hashed `text` yet.
    template <typename TextAt>
    std::uint32_t findOrInsert(std::string_view text, std::uint32_t newIndex, TextAt&& textAt) {
        return findOrInsert(text, hashOf(text), newIndex, textAt);
    }

    std::size_t size() const { return size_; }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    static constexpr std::size_t kMinimumCapacity = 16;

    struct Slot {
        std::uint32_t tag;    // high half of the text's hash: picks the slot, and is checked before the text
        std::uint32_t index;  // the caller's index, or kEmpty
    };

    // The smallest power of two that holds `expected` texts at most three quarters full.
    static std::size_t capacityFor(std::size_t expected) {
        std::size_t capacity = kMinimumCapacity;
        while (capacity * 3 < expected * 4) capacity *= 2;
        return capacity;
    }

    static std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

    // The first slot to probe for `tag`: its top bits, which the good mixing makes uniform.
    std::size_t home(std::uint32_t tag) const { return tag >> shift_; }

    // One word into the running hash: for a fixed hash, distinct words give distinct results,
    // and the shift carries the high bits down before the next word lands on the low ones.
    static std::uint64_t fold(std::uint64_t hash, std::uint64_t word) {
        hash = (hash ^ word) * 0x9FB21C651E98DF25ULL;
        return hash ^ (hash >> 29);
    }

    // The finalizer of MurmurHash3: every input bit reaches every output bit, so keys that
    // differ only in a few bytes (consecutive ids) still land far apart in the probe sequence.
    static std::uint64_t mix(std::uint64_t x) {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDULL;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ULL;
        x ^= x >> 33;
        return x;
    }

    // Byte equality without a library call for the short texts that make up most columns.
    static bool sameText(std::string_view a, std::string_view b) {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        if (n >= 8 && n <= 16) {
            return load64(a.data()) == load64(b.data()) && load64(a.data() + n - 8) == load64(b.data() + n - 8);
        }
        if (n >= 4 && n < 8) {
            return load32(a.data()) == load32(b.data()) && load32(a.data() + n - 4) == load32(b.data() + n - 4);
        }
        return a == b;
    }

    static std::uint64_t load64(const char* p) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
    }

    static std::uint32_t load32(const char* p) {
        std::uint32_t word;
        std::memcpy(&word, p, 4);
        return word;
    }

    // Moves every slot into a table of `capacity` (a power of two, at most 2^32: indices are 32-bit) slots. Slots are
    // placed by their tags alone; the old table is roughly in tag order already, so the writes
    // walk the new one front to back.
    void resize(std::size_t capacity) {
        SlotVector old(capacity, Slot{0, kEmpty});
        old.swap(slots_);
        mask_ = capacity - 1;
        shift_ = 32 - std::countr_zero(capacity);
        for (const Slot& slot : old) {
            if (slot.index == kEmpty) continue;
            std::size_t at = home(slot.tag);
            while (slots_[at].index != kEmpty) at = (at + 1) & mask_;
            slots_[at] = slot;
        }
    }

    using SlotVector = HugeVector<Slot>;
    SlotVector slots_;      // power-of-two sized, at most three quarters full
    std::size_t mask_ = 0;  // slots_.size() − 1
    int shift_ = 32;        // 32 − log2(slots_.size()): home() keeps the tag's top bits
    std::size_t size_ = 0;  // stored texts
};
