// Column types that hold for every row. Inference guesses from a sample of at most 200 rows;
// a value the sample missed (a zero-padded number at the end of a ZIP column, a word in the
// middle of a numeric one) would otherwise be shown, sorted, queried and exported as a number it
// is not. The confirmation pass reads every row on every core, starting from the sample's
// evidence so that most tests have stopped already, and skips columns nothing can change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ColumnType.h"
#include "engine/core/RowIndexLists.h"
#include "engine/core/TabularFormat.h"
#include "engine/formats/delimited/DelimitedRowPass.h"
#include "engine/formats/delimited/IrregularRows.h"

namespace TabularEngine {

// The types inferColumnTypes gives, had it sampled every row: one per header. `data` must stay
// readable for ByteBuffer::kReadablePadding bytes past its end.
std::vector<ColumnType> confirmedColumnTypes(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                             const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                             const RowLengths& rowLengths);

// JSON Lines: the confirmed types and the rows that are not a valid JSON object (they show
// empty cells), ascending, from one pass over every row.
struct ConfirmedJsonLines {
    std::vector<ColumnType> types;
    std::vector<std::int64_t> invalidRows;
};
ConfirmedJsonLines confirmJsonLines(std::string_view data, const std::vector<std::string>& headers,
                                    const RowOffsets& rowOffsets, const RowLengths& rowLengths);

// Delimited rows: the confirmed types (one per header) and the rows' shapes, from one pass.
struct ConfirmedDelimitedRows {
    std::vector<ColumnType> types;
    IrregularRowScan shapes;
};
ConfirmedDelimitedRows confirmDelimitedRows(std::string_view data, std::uint8_t delimiter,
                                            const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                            const RowLengths& rowLengths);

// The same, for rows of which the first were read while the text arrived (`passed`): only the
// rest are read now. A `passed` made with another delimiter or header is not used.
ConfirmedDelimitedRows confirmDelimitedRowsAfter(std::string_view data, std::uint8_t delimiter,
                                                 const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                                 const RowLengths& rowLengths, const PassedRows& passed);

}  // namespace TabularEngine
