// JsonArrayRewriter: the second pass over a JSON array. Each element the outline found is parsed
// on its own, which checks it completely; objects are written as compact rows with sorted keys
// (JsonValueWriter), one LF after each, other elements are only checked. Large arrays are split
// into contiguous parts rewritten on several threads; the parts' rows are then laid end to end
// in the input buffer, which by then is no longer read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/formats/json/JsonArrayOutline.h"
#include "engine/core/TabularDataset.h"

struct RewrittenJsonArray {
    ByteBuffer data;                   // one compact object per line
    RowOffsets rowOffsets;             // start of each object's text
    RowLengths rowLengths;             // length of each object's text, LF excluded
    std::vector<std::string> headers;  // union of the objects' keys, sorted per object, first seen first
};

// Rewrites the elements of `input` that `outline` lists; the rows take over the input's buffer.
// Returns nothing, and leaves `input` alone, when the first faulty element holds invalid UTF-8:
// the caller repairs the input and starts again. Throws TabularEngineError: "Invalid JSON: …" for
// the first element that is no JSON, an object longer than `maxRowLength`, no object among the
// elements, no key in any object.
std::optional<RewrittenJsonArray> rewriteJsonArray(ByteBuffer& input, const JsonArrayOutline& outline,
                                                   std::uint64_t maxRowLength);
