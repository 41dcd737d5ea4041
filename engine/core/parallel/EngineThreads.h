// EngineThreads: where every thread of the engine comes from. All parallel work runs on oneTBB's
// workers, and their number is decided once per process: the cores in this process's affinity
// mask, no more than the cgroup's CPU quota grants, and no more than the threads the system lets
// the process start (a per-user thread limit, or an address-space limit that leaves no room for a
// stack). Because the workers are started while that is known to work, a later shortage of
// threads or memory never makes oneTBB fail to start one mid-task: the work runs on the threads
// there are, down to the calling thread alone.
//
//     EngineThreads::run([&] { tbb::parallel_sort(keys.begin(), keys.end()); });
//     const unsigned pieces = EngineThreads::count();
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace EngineThreads {

// The number of threads engine work may run on at once, the calling one included; at least 1.
// The first call decides it and starts the workers.
unsigned count();

// Runs `work` (which may use oneTBB's parallel algorithms) with the engine's threads started.
template <typename Work>
decltype(auto) run(Work&& work) {
    count();
    return std::forward<Work>(work)();
}

// The cores a cgroup `cpu.max` text ("QUOTA PERIOD" or "max PERIOD") grants, rounded up; nullopt
// when it sets no limit or cannot be read.
std::optional<unsigned> coresOfQuota(std::string_view cpuMax);

}  // namespace EngineThreads
