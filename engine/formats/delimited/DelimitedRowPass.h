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

namespace DelimitedRowPass {

// Reads rows [0, offsets.size()) of `data`, which must stay readable for
// ByteBuffer::kReadablePadding bytes past its end. `evidence` holds one entry per header field to
// go on from (the sample's), or nothing when the types are not wanted.
DelimitedRowFacts run(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
                      std::size_t headerFields, std::vector<ColumnEvidence> evidence);

}  // namespace DelimitedRowPass
