// The row index of delimited text: one pass over the bytes that finds every line end outside
// quotes, 64 bytes at a time, and records each data row's offset and length. The indexer can be
// fed while the file is still being read, so reading and indexing overlap.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/TabularDataset.h"

struct DelimitedRowIndex {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> header;  // [start, end) of the first line
    RowOffsets rowOffsets;                                          // start of each data row
    RowLengths rowLengths;                                          // length of each data row
};

class DelimitedRowIndexer {
public:
    // `expectedSize` sizes the index lists up front; rows longer than `maxRowLength` fail the scan.
    DelimitedRowIndexer(std::uint64_t expectedSize, std::uint64_t maxRowLength);

    // Scans the whole 64-byte blocks of `available` (the buffer's first bytes, growing from call to
    // call) that have not been scanned yet. Throws TabularEngineError for an over-long row.
    void scanAvailable(std::string_view available);
    // Scans the rest of the complete buffer `data` and returns the index.
    DelimitedRowIndex finish(std::string_view data);

private:
    void scanBlock(const char* block, std::uint64_t blockStart, std::uint64_t validBits);
    void lineEndsAt(std::uint64_t position);
    void appendRow(std::uint64_t offset, std::uint64_t length);

    DelimitedRowIndex index_;             // the result being built
    std::uint64_t maxRowLength_;          // longest storable row
    std::uint64_t position_ = 0;          // next byte to scan
    std::uint64_t lineStart_ = 0;         // first byte of the current line
    std::uint64_t insideQuotesCarry_ = 0; // all ones when the last scanned block ended inside quotes
    bool started_ = false;                // the byte-order mark has been looked at
};

// Indexes the complete buffer `data` in one call.
DelimitedRowIndex indexDelimitedRows(std::string_view data, std::uint64_t maxRowLength);
