// MemoryBudget: how much more memory this process can expect to get, so that a load can refuse a
// file that cannot fit before it reads a byte, instead of failing half-way or being killed.
#pragma once

#include <cstdint>

namespace MemoryBudget {

// The smallest of: the address space left under the process's limit (RLIMIT_AS), the memory the
// system reports available (MemAvailable plus free swap), and what the control group still
// allows. UINT64_MAX when none of them can be read.
std::uint64_t allocatableBytes();

}  // namespace MemoryBudget
