// HugePageAllocator: a std::allocator for large vectors (row index, sort keys) that asks the
// kernel for transparent huge pages. Filling a multi-megabyte vector through 4 KiB page faults
// costs more than the work that fills it; small vectors stay on the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

#if defined(__unix__) || defined(__APPLE__)
// Anonymous, zero-filled memory advised for transparent huge pages: the one place that maps it,
// for this allocator and for ByteBuffer.
namespace HugePages {
// `bytes` of fresh memory; throws std::bad_alloc when the kernel refuses.
inline void* map(std::size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

inline void unmap(void* memory, std::size_t bytes) { munmap(memory, bytes); }

// Advises the whole 2 MiB pages within `bytes` at `memory` (memory of any allocator, not yet
// written) for transparent huge pages, so that filling it takes a fault per 2 MiB, not per 4 KiB.
inline void adviseWithin(void* memory, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}
}  // namespace HugePages
#endif

namespace hugepage_detail {
constexpr std::size_t kMapThreshold = 2u << 20;  // bytes; smaller blocks come from malloc

inline void* allocateBytes(std::size_t bytes) {
#if defined(__unix__) || defined(__APPLE__)
    if (bytes >= kMapThreshold) return HugePages::map(bytes);
#endif
    void* memory = std::malloc(bytes ? bytes : 1);
    if (!memory) throw std::bad_alloc();
    return memory;
}

inline void releaseBytes(void* memory, std::size_t bytes) {
#if defined(__unix__) || defined(__APPLE__)
    if (bytes >= kMapThreshold) {
        HugePages::unmap(memory, bytes);
        return;
    }
#endif
    std::free(memory);
}
}  // namespace hugepage_detail

template <typename T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) {}

    T* allocate(std::size_t count) { return static_cast<T*>(hugepage_detail::allocateBytes(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) { hugepage_detail::releaseBytes(memory, count * sizeof(T)); }

    template <typename U>
    bool operator==(const HugePageAllocator<U>&) const {
        return true;
    }
};

template <typename T>
using HugeVector = std::vector<T, HugePageAllocator<T>>;

// HugePageAllocator whose vectors grow without writing their new elements: resize() leaves them
// for the writer, so the threads that fill a vector are the first to touch its pages (the kernel
// zeroes them there, in parallel) instead of one thread writing zeros ahead of them. Only for
// vectors whose every element is written before it is read.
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
template <typename T>
using UnwrittenHugeVector = std::vector<T, UnwrittenGrowthAllocator<T>>;
