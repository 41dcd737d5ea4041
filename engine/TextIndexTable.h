// TextIndexTable: an open-addressing hash table from texts to small integer indices, for
// grouping the values of a column. It stores only (hash, index) pairs; the texts themselves stay
// wherever the caller keeps them (a list of groups), found again through `textAt`. Linear
// probing in one flat array keeps a lookup to about one cache miss, where a node-based map needs
// several.
//
//     TextIndexTable table(4096);
//     std::uint32_t index = table.findOrInsert(text, groups.size(), [&](std::uint32_t i) { return groups[i].text; });
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

class TextIndexTable {
public:
    static constexpr std::uint32_t kAbsent = UINT32_MAX;  // findOrInsert's answer for a new text

    // Room for about `expected` texts before the first growth.
    explicit TextIndexTable(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity * 3 < expected * 4) capacity *= 2;
        slots_.assign(capacity, Slot{0, kEmpty});
    }

    // The index stored for `text`, or kAbsent after storing `newIndex` for it. `textAt(i)` must
    // return the text stored under index i; after a kAbsent answer the caller makes `newIndex`
    // refer to a text equal to `text` before the next call.
    template <typename TextAt>
    std::uint32_t findOrInsert(std::string_view text, std::uint32_t newIndex, TextAt&& textAt) {
        if ((size_ + 1) * 4 > slots_.size() * 3) grow(textAt);  // before inserting: every stored index is valid
        const std::uint64_t hash = hashOf(text);
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.index == kEmpty) {
                slot = Slot{tag, newIndex};
                ++size_;
                return kAbsent;
            }
            if (slot.tag == tag && sameText(textAt(slot.index), text)) return slot.index;
        }
    }

    std::size_t size() const { return size_; }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;

    struct Slot {
        std::uint32_t tag;    // high half of the text's hash, checked before the text
        std::uint32_t index;  // the caller's index, or kEmpty
    };

    static std::uint64_t mix(std::uint64_t x) {
        x ^= x >> 32;
        x *= 0xD6E8FEB86659FD93ULL;
        x ^= x >> 32;
        return x;
    }

    // Word-at-a-time hash; texts shorter than 8 bytes are read with two overlapping loads
    // instead of a byte copy, since most column values are that short.
    static std::uint64_t hashOf(std::string_view text) {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ n;
        if (n >= 8) {
            std::size_t i = 0;
            for (; i + 8 <= n; i += 8) hash = mix(hash ^ load64(p + i));
            if (i < n) hash = mix(hash ^ load64(p + n - 8));  // the tail, overlapping the last word
        } else if (n >= 4) {
            hash = mix(hash ^ (load32(p) | (static_cast<std::uint64_t>(load32(p + n - 4)) << 32)));
        } else if (n > 0) {
            const auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
            hash = mix(hash ^ (byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16)));
        }
        return mix(hash);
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

    template <typename TextAt>
    void grow(TextAt&& textAt) {
        std::vector<Slot> old(slots_.size() * 2, Slot{0, kEmpty});
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.index == kEmpty) continue;
            std::size_t at = hashOf(textAt(slot.index)) & mask;
            while (slots_[at].index != kEmpty) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;  // power-of-two sized, at most three quarters full (small enough for L2)
    std::size_t size_ = 0;     // stored texts
};
