// The lists that locate rows: where each data row starts and how long it is in the dataset's
// bytes, and row positions in display order. Kept apart so the row scanner can build them
// without knowing the dataset.
#pragma once

#include <cstdint>
#include <numeric>
#include <vector>

#include "engine/core/HugePageAllocator.h"

using RowOffsets = UnwrittenHugeVector<std::uint64_t>;  // byte offset of each data row in `data`
using RowLengths = UnwrittenHugeVector<std::uint32_t>;  // byte length of each data row, terminator excluded
using RowIndices = std::vector<std::int64_t>;           // 0-based data row positions in display order

// Room for `count` entries in `rows`. Fresh room for a large list is advised for huge pages, so
// that filling it faults once per 2 MiB rather than per 4 KiB: a list of every row of 10,000,000
// is 80 MB, which took longer to fault in than the filter that found its rows.
inline void reserveRowIndices(RowIndices& rows, std::size_t count) {
    if (count <= rows.capacity()) return;
    rows.reserve(count);
#if defined(__unix__) || defined(__APPLE__)
    HugePages::adviseWithin(rows.data() + rows.size(), (rows.capacity() - rows.size()) * sizeof(std::int64_t));
#endif
}

// A list of `count` zeros to be overwritten, in memory advised as above.
inline RowIndices rowIndicesToFill(std::size_t count) {
    RowIndices rows;
    reserveRowIndices(rows, count);
    rows.resize(count);
    return rows;
}

// The rows 0 … count − 1, in order.
inline RowIndices allRowIndices(std::size_t count) {
    RowIndices rows = rowIndicesToFill(count);
    std::iota(rows.begin(), rows.end(), std::int64_t{0});
    return rows;
}
