// The row index of delimited text: one pass over the bytes that finds every line end outside
// quotes, 64 bytes at a time, and records each data row's offset and length.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/TabularDataset.h"

struct DelimitedRowIndex {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> header;  // [start, end) of the first line
    RowOffsets rowOffsets;                                          // start of each data row
    RowLengths rowLengths;                                          // length of each data row
};

// Indexes `data`, which must stay readable for ByteBuffer::kReadablePadding bytes past its end.
// Throws TabularEngineError::invalidFormat when a row is longer than `maxRowLength`.
DelimitedRowIndex indexDelimitedRows(std::string_view data, std::uint64_t maxRowLength);
