// Memory headroom from the resource limit, /proc/meminfo and the cgroup v2 memory controller.
#include "engine/core/MemoryBudget.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// Address space left under RLIMIT_AS: the limit minus what is mapped now.
std::uint64_t addressSpaceLeft() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t mappedPages = 0;
    if (!(statm >> mappedPages)) return kUnknown;
    const std::uint64_t mapped = mappedPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    return limit.rlim_cur > mapped ? limit.rlim_cur - mapped : 0;
}

// MemAvailable plus SwapFree from /proc/meminfo.
std::uint64_t systemMemoryAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    std::uint64_t kilobytes = 0;
    std::string unit;
    std::uint64_t available = 0;
    int found = 0;
    while (meminfo >> name >> kilobytes) {
        std::getline(meminfo, unit);
        if (name == "MemAvailable:" || name == "SwapFree:") {
            available += kilobytes * 1024;
            ++found;
        }
    }
    return found > 0 ? available : kUnknown;
}

// memory.max minus memory.current of this process's cgroup v2, when it has a limit.
std::uint64_t controlGroupLeft() {
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    std::string group;
    while (std::getline(membership, line)) {
        if (line.rfind("0::", 0) == 0) group = line.substr(3);
    }
    if (group.empty()) return kUnknown;
    const std::string folder = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
    std::ifstream maxFile(folder + "/memory.max");
    std::ifstream currentFile(folder + "/memory.current");
    std::string maximum;
    std::uint64_t current = 0;
    if (!(maxFile >> maximum) || maximum == "max" || !(currentFile >> current)) return kUnknown;
    const std::uint64_t limit = std::stoull(maximum);
    return limit > current ? limit - current : 0;
}
}  // namespace

namespace MemoryBudget {

std::uint64_t allocatableBytes() { return std::min({addressSpaceLeft(), systemMemoryAvailable(), controlGroupLeft()}); }

}  // namespace MemoryBudget
