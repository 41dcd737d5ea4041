// ParallelRanges: the one way the engine spreads a pass over the cores (EngineThreads decides how
// many). [0, count) is cut into consecutive ranges at fixed boundaries (they depend on the count,
// the grain and the core count only, never on timing), oneTBB runs one task per range, and the
// results come back in range order, so merging them front to back gives what one pass from 0 to
// count would have given. Every oneTBB algorithm the engine uses goes through here.
//
//     std::vector<RowIndices> parts = ParallelRanges::map<RowIndices>(rowCount, [&](std::size_t begin, std::size_t end) {
//         return scan(begin, end);
//     });
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <utility>
#include <type_traits>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>

#include "engine/core/parallel/EngineThreads.h"

#if defined(__SANITIZE_THREAD__)
#include <exception>
#include <mutex>
#include <thread>
#endif

namespace ParallelRanges {

// Items per range below which a pass is not split further: big enough that a task outweighs
// its scheduling many times over.
constexpr std::size_t kDefaultGrain = std::size_t{1} << 15;
// Items per range below which a pass shorter than the grain per thread is not spread further.
constexpr std::size_t kSmallestShare = std::size_t{1} << 12;
// Ranges per worker thread at most: a few, so that a slow range (a costly regex, rows with many
// cells) does not leave the other cores idle at the end.
constexpr std::size_t kRangesPerThread = 4;

// The grain in force; tests lower it to cut small inputs at awkward places.
inline std::atomic<std::size_t>& grainSetting() {
    static std::atomic<std::size_t> grain{kDefaultGrain};
    return grain;
}

// Sets the grain for its lifetime (tests only: it affects every pass in the process).
class ScopedGrain {
public:
    explicit ScopedGrain(std::size_t grain) : previous_(grainSetting().exchange(std::max<std::size_t>(grain, 1))) {}
    ~ScopedGrain() { grainSetting().store(previous_); }
    ScopedGrain(const ScopedGrain&) = delete;
    ScopedGrain& operator=(const ScopedGrain&) = delete;

private:
    std::size_t previous_;
};

namespace detail {

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer the tasks run on plain threads: oneTBB comes uninstrumented, so the
// hand-offs inside its scheduler are invisible to ThreadSanitizer and every read of a task's
// inputs, and of its results afterwards, would look like a race. Plain threads keep the checks
// exact for the work itself, which runs just as concurrently. The first exception ends the run
// and is thrown again here, as oneTBB does.
template <typename Work>
void forEachTask(std::size_t count, Work&& work) {
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto takeTasks = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure) failure = std::current_exception();
                next.store(count);
            }
        }
    };
    std::vector<std::thread> helpers;
    const std::size_t threads = std::min<std::size_t>(count, EngineThreads::count());
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(takeTasks);
    takeTasks();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}
#else
// Calls work(i) for every i in [0, count), one oneTBB task each.
template <typename Work>
void forEachTask(std::size_t count, Work&& work) {
    EngineThreads::count();
    tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) { work(i); });
}
#endif

}  // namespace detail

// The start of each range and, last, `count`: ranges of at least the grain, at most
// kRangesPerThread per thread, sizes differing by one at most. A pass too short to give every
// thread a range of the grain still gives each one a range of at least kSmallestShare items:
// a filter over a list of scattered rows costs more per item than the grain assumes, and a few
// ranges would leave most cores idle.
inline std::vector<std::size_t> boundaries(std::size_t count) {
    const std::size_t grain = grainSetting().load();
    const auto threads = static_cast<std::size_t>(EngineThreads::count());
    const bool byDefault = grain == kDefaultGrain;
    const std::size_t limit = byDefault ? threads * kRangesPerThread : count;
    const std::size_t spread = byDefault ? std::min(threads, count / kSmallestShare) : 1;
    const std::size_t ranges =
        std::clamp<std::size_t>(std::max(count / grain, spread), 1, std::max<std::size_t>(limit, 1));
    std::vector<std::size_t> starts(ranges + 1);
    for (std::size_t r = 0; r <= ranges; ++r) starts[r] = count / ranges * r + std::min(r, count % ranges);
    // Callers merge range results front to back: the ranges must tile [0, count) in order.
    assert(starts.front() == 0 && starts.back() == count);
    assert(std::is_sorted(starts.begin(), starts.end()));
    return starts;
}

// Calls work(begin, end) for every range, in parallel, and returns the results in range order.
template <typename Result, typename Work>
std::vector<Result> map(std::size_t count, Work&& work) {
    // std::vector<bool> packs the ranges' results into shared words, which their threads would
    // write at once.
    static_assert(!std::is_same_v<Result, bool>, "return a char, not a bool, from each range");
    const std::vector<std::size_t> starts = boundaries(count);
    std::vector<Result> results(starts.size() - 1);
    if (results.size() == 1) {
        results[0] = work(std::size_t{0}, count);
        return results;
    }
    detail::forEachTask(results.size(), [&](std::size_t r) { results[r] = work(starts[r], starts[r + 1]); });
    return results;
}

// Calls work(index) for every index in [0, count), in parallel, for independent slots of work
// (partitions, ranges already cut).
template <typename Work>
void forEachIndex(std::size_t count, Work&& work) {
    if (count == 1) {
        work(std::size_t{0});
        return;
    }
    detail::forEachTask(count, work);
}

// Calls work(i) for every i in [0, count), in parallel, in blocks of about the grain that
// oneTBB splits as cores come free: for cheap, even work over every item of a list.
template <typename Work>
void forEachItem(std::size_t count, Work&& work) {
#if defined(__SANITIZE_THREAD__)
    detail::forEachTask((count + kDefaultGrain - 1) / kDefaultGrain, [&](std::size_t block) {
        for (std::size_t i = block * kDefaultGrain; i < std::min(count, (block + 1) * kDefaultGrain); ++i) work(i);
    });
#else
    EngineThreads::count();
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, kDefaultGrain),
                      [&](const tbb::blocked_range<std::size_t>& block) {
                          for (std::size_t i = block.begin(); i < block.end(); ++i) work(i);
                      });
#endif
}

// Sorts [first, last) by `less` on all cores; equal elements end in no particular order. Under
// ThreadSanitizer one thread sorts (see detail::forEachTask).
template <typename Iterator, typename Less>
void sort(Iterator first, Iterator last, Less&& less) {
#if defined(__SANITIZE_THREAD__)
    std::sort(first, last, std::forward<Less>(less));
#else
    EngineThreads::run([&] { tbb::parallel_sort(first, last, std::forward<Less>(less)); });
#endif
}

}  // namespace ParallelRanges
