// The lists that locate rows: where each data row starts and how long it is in the dataset's
// bytes, and row positions in display order. Kept apart so the row scanner can build them
// without knowing the dataset.
#pragma once

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/core/HugePageAllocator.h"

// HugePageAllocator whose lists grow without writing their new entries: resize() leaves them for
// the writer, so the threads that fill a list are the first to touch its pages (the kernel zeroes
// them there, in parallel) instead of one thread writing zeros ahead of them. Only for lists whose
// every entry is written after it is made.
template <typename T>
struct UnwrittenGrowthAllocator : HugePageAllocator<T> {
    template <typename U>
    struct rebind {
        using other = UnwrittenGrowthAllocator<U>;
    };
    UnwrittenGrowthAllocator() = default;
    template <typename U>
    UnwrittenGrowthAllocator(const UnwrittenGrowthAllocator<U>&) {}

    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* at, Arguments&&... arguments) {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }
};

using RowOffsets =
    std::vector<std::uint64_t, UnwrittenGrowthAllocator<std::uint64_t>>;  // byte offset of each data row in `data`
using RowLengths =
    std::vector<std::uint32_t,
                UnwrittenGrowthAllocator<std::uint32_t>>;  // byte length of each data row, terminator excluded
using RowIndices = std::vector<std::int64_t>;              // 0-based data row positions in display order
