// The lists that locate rows: where each data row starts and how long it is in the dataset's
// bytes, and row positions in display order. Kept apart so the row scanner can build them
// without knowing the dataset.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/HugePageAllocator.h"

using RowOffsets = UnwrittenHugeVector<std::uint64_t>;  // byte offset of each data row in `data`
using RowLengths = UnwrittenHugeVector<std::uint32_t>;  // byte length of each data row, terminator excluded
using RowIndices = std::vector<std::int64_t>;           // 0-based data row positions in display order
