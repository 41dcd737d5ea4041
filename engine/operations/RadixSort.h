// radixSortByKey: a stable least-significant-digit radix sort of records by an unsigned 64-bit
// `key` member, in six passes of 11 bits (2048 buckets, so every pass's counters stay in cache).
// Passes in which every record has the same digit are skipped, so narrow key ranges cost fewer
// passes. Records with equal keys keep their order.
//
// parallelRadixSortByKey is the same sort on all cores: in each pass every range of records
// counts its digits, the ranges' buckets are laid out digit by digit and, within a digit, range
// by range, and every range scatters its records in order, so the result is the same stable order.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/HugePageAllocator.h"
#include "engine/core/parallel/ParallelRanges.h"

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
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[static_cast<std::size_t>(pass)][(key >> (kDigitBits * pass)) & kDigitMask];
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

// The same sort on one thread over `records`, using `scratch` (as long) as room: for many small
// lists sorted side by side, each on its own core.
template <typename Record>
void radixSortByKey(std::span<Record> records, std::span<Record> scratch) {
    constexpr int kDigitBits = 11;
    constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;
    constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
    const std::size_t n = records.size();
    if (n < 2) return;
    std::vector<std::array<std::uint32_t, std::size_t{1} << kDigitBits>> counts(kPasses);
    for (auto& bucket : counts) bucket.fill(0);
    for (const Record& record : records) {
        const std::uint64_t key = record.key;
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[static_cast<std::size_t>(pass)][(key >> (kDigitBits * pass)) & kDigitMask];
    }
    std::span<Record> from = records;
    std::span<Record> to = scratch;
    for (int pass = 0; pass < kPasses; ++pass) {
        auto& bucket = counts[static_cast<std::size_t>(pass)];
        const int shift = kDigitBits * pass;
        if (bucket[(from.front().key >> shift) & kDigitMask] == n) continue;  // one bucket holds all
        std::uint32_t offset = 0;
        for (std::uint32_t& slot : bucket) {
            const std::uint32_t count = slot;
            slot = offset;
            offset += count;
        }
        for (const Record& record : from) to[bucket[(record.key >> shift) & kDigitMask]++] = record;
        std::swap(from, to);
    }
    if (from.data() != records.data()) std::copy(from.begin(), from.end(), records.begin());
}

template <typename Record>
void parallelRadixSortByKey(std::span<Record> records, std::span<Record> scratch) {
    constexpr int kDigitBits = 11;
    constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;
    constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
    constexpr std::uint64_t kDigitMask = kBuckets - 1;
    using Counts = std::array<std::size_t, kBuckets>;
    const std::size_t n = records.size();
    if (n < 2) return;
    const std::vector<std::size_t> starts = ParallelRanges::boundaries(n);
    const std::size_t ranges = starts.size() - 1;
    // The digits' counts over all records do not change from pass to pass: they tell which passes to skip.
    std::vector<std::vector<Counts>> rangeTotals(ranges, std::vector<Counts>(kPasses));
    ParallelRanges::forEachIndex(ranges, [&](std::size_t r) {
        for (Counts& counts : rangeTotals[r]) counts.fill(0);
        for (std::size_t i = starts[r]; i < starts[r + 1]; ++i) {
            const std::uint64_t key = records[i].key;
            for (int pass = 0; pass < kPasses; ++pass)
                ++rangeTotals[r][static_cast<std::size_t>(pass)][(key >> (kDigitBits * pass)) & kDigitMask];
        }
    });
    std::span<Record> from = records;
    std::span<Record> to = scratch;
    std::vector<Counts> offsets(ranges);
    for (int pass = 0; pass < kPasses; ++pass) {
        const int shift = kDigitBits * pass;
        const std::uint64_t firstDigit = (from.front().key >> shift) & kDigitMask;
        std::size_t firstDigitCount = 0;
        for (std::size_t r = 0; r < ranges; ++r)
            firstDigitCount += rangeTotals[r][static_cast<std::size_t>(pass)][firstDigit];
        if (firstDigitCount == n) continue;  // one bucket holds all
        ParallelRanges::forEachIndex(ranges, [&](std::size_t r) {
            offsets[r].fill(0);
            for (std::size_t i = starts[r]; i < starts[r + 1]; ++i) ++offsets[r][(from[i].key >> shift) & kDigitMask];
        });
        std::size_t offset = 0;
        for (std::size_t digit = 0; digit < kBuckets; ++digit) {
            for (std::size_t r = 0; r < ranges; ++r) {
                const std::size_t count = offsets[r][digit];
                offsets[r][digit] = offset;
                offset += count;
            }
        }
        ParallelRanges::forEachIndex(ranges, [&](std::size_t r) {
            Counts& next = offsets[r];
            for (std::size_t i = starts[r]; i < starts[r + 1]; ++i)
                to[next[(from[i].key >> shift) & kDigitMask]++] = from[i];
        });
        std::swap(from, to);
    }
    if (from.data() != records.data()) {
        ParallelRanges::forEachIndex(ranges, [&](std::size_t r) {
            std::copy(from.begin() + static_cast<std::ptrdiff_t>(starts[r]),
                      from.begin() + static_cast<std::ptrdiff_t>(starts[r + 1]),
                      records.begin() + static_cast<std::ptrdiff_t>(starts[r]));
        });
    }
}
