// radixSortByKey: a stable least-significant-digit radix sort of records by an unsigned 64-bit
// `key` member, in six passes of 11 bits (2048 buckets, so every pass's counters stay in cache).
// Passes in which every record has the same digit are skipped, so narrow key ranges cost fewer
// passes. Records with equal keys keep their order.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/HugePageAllocator.h"

template <typename Record>
void radixSortByKey(HugeVector<Record>& records) {
    constexpr int kDigitBits = 11;
    constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;
    constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
    const std::size_t n = records.size();
    if (n < 2) return;
    std::vector<std::array<std::size_t, std::size_t{1} << kDigitBits>> counts(kPasses);
    for (const Record& record : records) {
        const std::uint64_t key = record.key;
        for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][(key >> (kDigitBits * pass)) & kDigitMask];
    }
    HugeVector<Record> scratch(n);
    for (int pass = 0; pass < kPasses; ++pass) {
        auto& bucket = counts[static_cast<std::size_t>(pass)];
        const int shift = kDigitBits * pass;
        if (bucket[(records.front().key >> shift) & kDigitMask] == n) continue;  // one bucket holds all
        std::size_t offset = 0;
        for (std::size_t& slot : bucket) {
            const std::size_t count = slot;
            slot = offset;
            offset += count;
        }
        for (const Record& record : records) scratch[bucket[(record.key >> shift) & kDigitMask]++] = record;
        records.swap(scratch);
    }
}
