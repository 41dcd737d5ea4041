// JsonArrayOutline: the first pass over a JSON array document. One vectorised scan finds the
// top-level elements (tracking strings and bracket depth) and judges only what lies between
// them; the elements themselves are checked and rewritten afterwards, each parsed on its own
// (JsonArrayRewriter), which lets that work run on several threads.
//
//     JsonArrayOutline outline = outlineJsonArray(input);   // throws the document's load error
//     for (const JsonElementSpan& element : outline.elements) use(input.view().substr(element.start, ...));
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/core/HugePageAllocator.h"

// Where one top-level element lies in the input.
struct JsonElementSpan {
    std::uint64_t start;  // offset of its first byte
    std::uint64_t end;    // offset just past its last byte
};

struct JsonArrayOutline {
    HugeVector<JsonElementSpan> elements;  // every top-level element in order (one for a lone object)
};

// Outlines `input`: an array (after an optional UTF-8 byte-order mark) or a single object, which
// stands for an array of that object. UTF-8 is not checked here: the elements are checked when
// they are parsed. Throws TabularEngineError for a structure that is no JSON ("Invalid JSON: …"),
// an empty array (emptyFile) and a top level that is neither array nor object.
JsonArrayOutline outlineJsonArray(const ByteBuffer& input);
