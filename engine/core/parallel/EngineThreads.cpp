// EngineThreads: the core count and the one oneTBB limit every parallel pass of the engine runs
// under.
#include "engine/core/parallel/EngineThreads.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

namespace {

unsigned affinityCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string firstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The tightest CPU quota on the way from this process's cgroup up to the root (cgroup v2), or of
// the cpu controller (cgroup v1).
std::optional<unsigned> quotaCores() {
    std::ifstream membership("/proc/self/cgroup");
    std::optional<unsigned> tightest;
    const auto consider = [&](std::optional<unsigned> cores) {
        if (cores && (!tightest || *cores < *tightest)) tightest = cores;
    };
    for (std::string line; std::getline(membership, line);) {
        const std::size_t firstColon = line.find(':');
        const std::size_t secondColon = line.find(':', firstColon + 1);
        if (firstColon == std::string::npos || secondColon == std::string::npos) continue;
        const std::string controllers = line.substr(firstColon + 1, secondColon - firstColon - 1);
        std::string path = line.substr(secondColon + 1);
        if (controllers.empty()) {  // v2: the quota of every ancestor applies too
            while (true) {
                consider(EngineThreads::coresOfQuota(firstLineOf("/sys/fs/cgroup" + path + "/cpu.max")));
                if (path.empty() || path == "/") break;
                path.erase(path.rfind('/'));
            }
        } else if (controllers.find("cpu") != std::string::npos) {
            for (const std::string& root :
                 {std::string("/sys/fs/cgroup/cpu"), std::string("/sys/fs/cgroup/cpu,cpuacct")}) {
                const std::string quota = firstLineOf(root + path + "/cpu.cfs_quota_us");
                const std::string period = firstLineOf(root + path + "/cpu.cfs_period_us");
                if (!quota.empty() && quota[0] != '-') consider(EngineThreads::coresOfQuota(quota + " " + period));
            }
        }
    }
    return tightest;
}

// How many threads, the calling one included, the system lets this process run now, up to
// `wanted`: starts the others and holds them until all were tried.
unsigned startableThreads(unsigned wanted) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<std::thread> threads;
    try {
        threads.reserve(wanted);
        for (unsigned i = 1; i < wanted; ++i) {
            threads.emplace_back([&] {
                // A worker's first allocation sets up the thread's malloc arena: try that too.
                const auto scratch = std::make_unique<char[]>(4096);
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return release; });
            });
        }
    } catch (const std::system_error&) {
        // No more threads (a thread limit, or no address space for another stack).
    } catch (const std::bad_alloc&) {}
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    for (std::thread& thread : threads) thread.join();
    return static_cast<unsigned>(threads.size()) + 1;
}

// Has oneTBB start its workers now, while threads are known to start: a worker it cannot start
// later ends the process. Each task waits for the others, so that every worker has joined
// before the memory the work needs is taken (they come within a millisecond; the deadline only
// keeps a worker that never comes from holding up the engine).
void startWorkers(unsigned threads) {
#if defined(__SANITIZE_THREAD__)
    threads = 1;  // ParallelRanges runs its tasks on plain threads there: oneTBB's are never used
#endif
    if (threads < 2) return;
    std::mutex mutex;
    std::condition_variable arrivedAll;
    unsigned arrived = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    tbb::parallel_for(
        0u, threads,
        [&](unsigned) {
            std::unique_lock lock(mutex);
            if (++arrived == threads) arrivedAll.notify_all();
            arrivedAll.wait_until(lock, deadline, [&] { return arrived >= threads; });
        },
        tbb::simple_partitioner());
}

unsigned decideThreads() {
    unsigned cores = affinityCores();
    if (const std::optional<unsigned> quota = quotaCores()) cores = std::min(cores, *quota);
    const unsigned threads = startableThreads(cores);
    // Kept for the life of the process and never destroyed: lifting the limit at exit would have
    // oneTBB start the workers it was denied, which ends the process where threads are scarce.
    static tbb::global_control* const limit =
        new tbb::global_control(tbb::global_control::max_allowed_parallelism, threads);
    (void)limit;
    try {
        startWorkers(threads);
    } catch (...) {
        // The workers that did not start now start on demand, as oneTBB does by default.
    }
    return threads;
}

}  // namespace

namespace EngineThreads {

unsigned count() {
    static const unsigned decided = decideThreads();
    assert(decided >= 1);
    return decided;
}

std::optional<unsigned> coresOfQuota(std::string_view cpuMax) {
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view quotaText = cpuMax.substr(0, space);
    const std::string_view periodText = cpuMax.substr(space + 1);
    unsigned long long quota = 0;
    unsigned long long period = 0;
    const auto parse = [](std::string_view text, unsigned long long& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    };
    if (!parse(quotaText, quota) || !parse(periodText, period) || quota == 0 || period == 0) return std::nullopt;
    return static_cast<unsigned>(std::max<unsigned long long>(1, (quota + period - 1) / period));
}

}  // namespace EngineThreads
