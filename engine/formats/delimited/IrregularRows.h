// IrregularRows: the rows of delimited text whose shape does not fit the header, found in one
// pass over the indexed rows on every core (DelimitedRowPass, which the load also has confirm the
// column types while it reads each row). A row is irregular when its field count differs from
// the header's, or when a quoted section in it spans thousands of lines or runs to the end of the
// file. The pass also tells whether any quoted section spans lines at all, which is what the TSV
// quote rule needs to know before it looks any further, and whether any row holds a quote.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/RowIndexer.h"

struct IrregularRowScan {
    std::shared_ptr<const std::vector<std::int64_t>> rows;  // ascending data row indices
    bool quotedLineBreaks = false;                          // some quoted field holds a line end
    bool quoteBytes = false;                                // some row holds a quote byte

    // Takes in the flags of a scan of other rows of the same text.
    void addFlagsOf(const IrregularRowScan& other) {
        quotedLineBreaks = quotedLineBreaks || other.quotedLineBreaks;
        quoteBytes = quoteBytes || other.quoteBytes;
    }
    // `headerFields` when every row has that many fields and no row holds a quote byte; else 0.
    std::size_t uniformPlainFieldCount(std::size_t headerFields) const {
        return !quoteBytes && (!rows || rows->empty()) ? headerFields : 0;
    }
};

namespace IrregularRows {

// A quoted section spanning more lines than this makes its row irregular.
inline constexpr std::uint64_t kLongestQuotedLines = 2000;

IrregularRowScan scan(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
                      std::size_t headerFields);

}  // namespace IrregularRows
