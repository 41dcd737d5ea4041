// RunGenerations: the number of the newest request of each kind of background run. The window
// bumps a counter on the GUI thread when it starts a run (or when a new dataset makes earlier
// runs useless); a run compares its own number with the counter to know whether its result can
// still be applied. Runs hold the object through a shared pointer, so it outlives the window.
#pragma once

#include <atomic>
#include <cstdint>

struct RunGenerations {
    std::atomic<std::uint64_t> load{0};    // newest load or sample request
    std::atomic<std::uint64_t> filter{0};  // newest filter request; bumped by a new dataset
    std::atomic<std::uint64_t> stats{0};   // newest statistics request (filter run or select)

    // Whether `generation` is still the newest of `counter`.
    static bool isCurrent(const std::atomic<std::uint64_t>& counter, std::uint64_t generation) {
        return counter.load(std::memory_order_relaxed) == generation;
    }
};
