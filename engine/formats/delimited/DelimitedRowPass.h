// DelimitedRowPass: the one pass over the indexed rows of delimited text that the load makes after
// the row scan, on every core. It counts each row's fields against the header's (the irregular
// rows) and, given the sample's column evidence, goes on observing every cell of the columns whose
// type a further cell could still change, so that the types hold for every row. Both come from the
// same reading of each row's bytes: its delimiters and quotes, 64 bytes at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/RowIndexLists.h"
#include "engine/formats/ColumnEvidence.h"
#include "engine/formats/delimited/IrregularRows.h"

struct DelimitedRowFacts {
    IrregularRowScan shapes;               // the irregular rows and whether quotes hold line ends
    std::vector<ColumnEvidence> evidence;  // what every row says of each column; empty when not asked
};

// The pass over the first `rows` rows, made while the rest of the text was still arriving.
struct PassedRows {
    std::size_t rows = 0;
    std::uint8_t delimiter = ',';
    std::size_t headerFields = 0;
    DelimitedRowFacts facts;  // its evidence started from nothing, not from the sample's
};

namespace DelimitedRowPass {

// Reads rows [0, offsets.size()) of `data`, which must stay readable for
// ByteBuffer::kReadablePadding bytes past its end. `evidence` holds one entry per header field to
// go on from (the sample's), or nothing when the types are not wanted.
DelimitedRowFacts run(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
                      std::size_t headerFields, std::vector<ColumnEvidence> evidence);

// Reads rows [begin, end) alone, on every core: what `run` finds in them, except that it never
// looks at whether the text ends inside quotes (the last row's business). `data` must be readable
// for ByteBuffer::kReadablePadding bytes past the end of row end - 1.
DelimitedRowFacts runRows(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths,
                          std::size_t begin, std::size_t end, char delimiter, std::size_t headerFields,
                          std::vector<ColumnEvidence> evidence);

// Adds the facts of the rows after those of `into` to it: evidence is merged (both passes'
// cells count), irregular rows are appended in order.
void append(DelimitedRowFacts& into, const DelimitedRowFacts& later);

// Marks the last row irregular when the text ends inside a quoted field of it, as `run` does.
void markUnclosedLastRow(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
                         IrregularRowScan& shapes);

}  // namespace DelimitedRowPass
