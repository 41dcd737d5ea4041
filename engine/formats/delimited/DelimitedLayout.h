// DelimitedLayout: what lies around the table in delimited text, and the rewrites that take it
// away before the rows are indexed: a spreadsheet's `sep=;` line, leading `#` comment lines,
// lines a user asked to skip, and quotes a user (or the TSV quote rule) wants read as plain bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ByteBuffer.h"

namespace DelimitedLayout {

struct LeadingLines {
    std::size_t length = 0;         // bytes of the lines before the header (after a byte-order mark)
    std::optional<char> delimiter;  // the delimiter a `sep=X` line names
};

// Detects a first line `sep=X`, or leading lines starting with '#' before a body whose first lines
// all split into the same number of fields (at least two) while the '#' lines split differently.
LeadingLines detectLeadingLines(std::string_view firstBytes);
// The bytes of the first `count` lines of `bytes` (after a byte-order mark), line ends included.
std::size_t lengthOfLines(std::string_view bytes, std::uint64_t count);

// `bytes` without `length` bytes after its byte-order mark, moved in place when it can be.
ByteBuffer dropLeading(ByteBuffer bytes, std::size_t length);
// `bytes` without every line that starts with `prefix`, compacted in place when it can be.
ByteBuffer dropLinesStartingWith(ByteBuffer bytes, std::string_view prefix);

// The same table with quotes as ordinary bytes: every field that starts with a quote is written
// as a quoted field with its quotes doubled, so that every reader of the dialect sees its bytes
// as they stand. Fields split at every delimiter and rows at every line end.
ByteBuffer quotesAsPlainBytes(std::string_view bytes, char delimiter);

// True when every non-empty physical line holds as many `delimiter` bytes as the first.
bool physicalLinesRegular(std::string_view bytes, char delimiter);

}  // namespace DelimitedLayout
