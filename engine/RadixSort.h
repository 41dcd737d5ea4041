// radixSortByKey: a stable least-significant-digit radix sort of records by an unsigned 64-bit
// `key` member, eight passes of one byte each. Passes in which every record has the same byte
// are skipped, so narrow key ranges cost fewer passes. Records with equal keys keep their order.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "engine/HugePageAllocator.h"

template <typename Record>
void radixSortByKey(HugeVector<Record>& records) {
    const std::size_t n = records.size();
    if (n < 2) return;
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const Record& record : records) {
        for (int digit = 0; digit < 8; ++digit) ++counts[digit][(record.key >> (8 * digit)) & 0xFF];
    }
    HugeVector<Record> scratch(n);
    for (int digit = 0; digit < 8; ++digit) {
        std::array<std::size_t, 256>& bucket = counts[digit];
        if (bucket[(records.front().key >> (8 * digit)) & 0xFF] == n) continue;  // one bucket holds all
        std::size_t offset = 0;
        for (std::size_t& slot : bucket) {
            const std::size_t count = slot;
            slot = offset;
            offset += count;
        }
        for (const Record& record : records) scratch[bucket[(record.key >> (8 * digit)) & 0xFF]++] = record;
        records.swap(scratch);
    }
}
