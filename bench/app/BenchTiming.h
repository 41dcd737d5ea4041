// Timing helpers shared by the GUI benchmarks: the calling thread's CPU time and percentiles.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

// CPU time of the calling thread in milliseconds; on a busy machine it shows a step's own cost.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The value below which `share` (0…1) of `values` lie; `values` must not be empty.
inline double percentile(std::vector<double> values, double share) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[at];
}
