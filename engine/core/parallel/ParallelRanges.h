// ParallelRanges: the one way the engine spreads a pass over the cores (EngineThreads decides how
// many). [0, count) is cut into consecutive ranges at fixed boundaries (they depend on the count,
// the grain and the core count only, never on timing), oneTBB runs one task per range, and the results come back in range order, so merging
// them front to back gives what one pass from 0 to count would have given.
//
//     std::vector<RowIndices> parts = ParallelRanges::map<RowIndices>(rowCount, [&](std::size_t begin, std::size_t end) {
//         return scan(begin, end);
//     });
#pragma once

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <vector>

#include <tbb/parallel_for.h>

#include "engine/core/parallel/EngineThreads.h"

namespace ParallelRanges {

// Items per range below which a pass is not split further: big enough that a task outweighs
// its scheduling many times over.
constexpr std::size_t kDefaultGrain = std::size_t{1} << 15;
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

// The start of each range and, last, `count`: ranges of at least the grain, at most
// kRangesPerThread per thread, sizes differing by one at most.
inline std::vector<std::size_t> boundaries(std::size_t count) {
    const std::size_t grain = grainSetting().load();
    const auto threads = static_cast<std::size_t>(EngineThreads::count());
    const std::size_t limit = grain == kDefaultGrain ? threads * kRangesPerThread : count;
    const std::size_t ranges = std::clamp<std::size_t>(count / grain, 1, std::max<std::size_t>(limit, 1));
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
    const std::vector<std::size_t> starts = boundaries(count);
    std::vector<Result> results(starts.size() - 1);
    if (results.size() == 1) {
        results[0] = work(std::size_t{0}, count);
        return results;
    }
    tbb::parallel_for(std::size_t{0}, results.size(),
                      [&](std::size_t r) { results[r] = work(starts[r], starts[r + 1]); });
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
    EngineThreads::count();
    tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) { work(i); });
}

}  // namespace ParallelRanges
