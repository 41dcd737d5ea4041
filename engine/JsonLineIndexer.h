// The row index of JSON Lines: every line of the buffer that holds more than white space is one
// row, stored without its leading and trailing TAB, space, CR and LF. JSON text cannot hold a raw
// line break, so lines end at every CR and LF and quotes need no tracking.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/TabularDataset.h"

struct JsonLineIndex {
    RowOffsets rowOffsets;  // start of each row (its first byte that is not white space)
    RowLengths rowLengths;  // length of each row, surrounding white space excluded
};

// Indexes `data` in one pass, after a UTF-8 byte-order mark when there is one. Throws
// TabularEngineError::invalidFormat when a row is longer than `maxRowLength`.
JsonLineIndex indexJsonLines(std::string_view data, std::uint64_t maxRowLength);
