// The row index of a text buffer: one pass over the bytes that finds every line end, 64 bytes at
// a time, and records each data row's offset and length. Two syntaxes share the scan:
// - delimited text: line ends inside quoted fields do not count (a quote opens a quoted field only
//   at the start of a field, as DelimitedDialect says), the first line is the header, and rows
//   keep their bytes as written;
// - JSON Lines: every CR and LF ends a line (JSON text cannot hold a raw line break), there is
//   no header, and rows are stored without their leading and trailing spaces and tabs.
// Empty lines are never rows. The indexer can be fed while the file is still being read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/core/RowIndexLists.h"

enum class RowSyntax {
    delimited,  // CSV and TSV
    jsonLines,  // one JSON value per line
};

struct RowIndex {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> header;  // [start, end) of a delimited file's first line
    RowOffsets rowOffsets;                                          // start of each data row
    RowLengths rowLengths;                                          // length of each data row
};

class RowIndexer {
public:
    // `delimiter` splits the fields of delimited text (JSON Lines ignore it); `expectedSize` sizes
    // the index lists up front; rows longer than `maxRowLength` fail the scan.
    RowIndexer(RowSyntax syntax, std::uint8_t delimiter, std::uint64_t expectedSize, std::uint64_t maxRowLength);

    // Scans the whole 64-byte blocks of `available` (the buffer's first bytes, growing from call to
    // call) that have not been scanned yet. Throws TabularEngineError for an over-long row.
    //
    // With `threads` > 1, a rest of at least two pieces of `minPieceBytes` is cut into pieces scanned
    // at once. Every piece after the first is scanned supposing that it starts outside a quoted
    // field; the state its predecessor ends in confirms that (then its rows are taken as they are)
    // or refutes it (then the piece is scanned again, in order). The index is the one a single
    // scan gives.
    void scanAvailable(std::string_view available, unsigned threads = 1,
                       std::uint64_t minPieceBytes = kMinParallelPieceBytes);
    static constexpr std::uint64_t kMinParallelPieceBytes = std::uint64_t{8} << 20;
    // Calls `prepare(begin, end)` before each step of kBeforeScanStep bytes is scanned, on the
    // thread that scans it (a file mapping fetches its pages there). Empty: nothing is called.
    void setBeforeScan(std::function<void(std::uint64_t begin, std::uint64_t end)> prepare) {
        beforeScan_ = std::move(prepare);
    }
    static constexpr std::uint64_t kBeforeScanStep = std::uint64_t{4} << 20;
    // The rows found so far: those whose line end has been scanned, and the header.
    const RowIndex& indexedSoFar() const { return index_; }
    // Scans the rest of the complete buffer `data` and returns the index.
    RowIndex finish(std::string_view data);

private:
    void begin(std::string_view data);
    void scanBlock(const char* block, std::uint64_t blockStart, std::uint64_t validBits);
    std::uint64_t quotedBytes(const char* block, std::uint64_t blockStart, std::uint64_t validBits,
                              std::uint64_t quotes, std::uint64_t lineEnds);
    void lineEndsAt(std::uint64_t position);
    void scanBlocks(std::uint64_t end);
    void scanInPieces(std::uint64_t end, unsigned pieces);
    void appendRow(std::uint64_t offset, std::uint64_t length);

    // Where the last scanned block left a quoted field.
    enum class QuoteState : std::uint8_t {
        outside,     // not in a quoted field
        inside,      // in a quoted field
        afterQuote,  // the block ended with a quote in a quoted field: it closes unless a quote follows
    };

    RowIndex index_;               // the result being built
    RowSyntax syntax_;             // which rules apply
    char delimiter_;               // field delimiter of delimited text
    std::uint64_t maxRowLength_;   // longest storable row
    const char* data_ = nullptr;   // the buffer being scanned
    std::uint64_t scanStart_ = 0;  // first byte after the byte-order mark
    std::uint64_t position_ = 0;   // next byte to scan
    std::uint64_t lineStart_ = 0;  // first byte of the current line
    QuoteState quoteState_ = QuoteState::outside;
    bool started_ = false;  // the byte-order mark has been looked at
    // A piece scanned ahead of its predecessor: its first line began in bytes it has not seen, so
    // the first line end is only noted (firstLineEnd_) for the predecessor to finish that row.
    bool firstLinePending_ = false;
    std::optional<std::uint64_t> firstLineEnd_;
    std::function<void(std::uint64_t, std::uint64_t)> beforeScan_;
};

// Indexes the complete buffer `data` in one call.
RowIndex indexRows(RowSyntax syntax, std::uint8_t delimiter, std::string_view data, std::uint64_t maxRowLength);
inline RowIndex indexDelimitedRows(std::string_view data, std::uint8_t delimiter, std::uint64_t maxRowLength) {
    return indexRows(RowSyntax::delimited, delimiter, data, maxRowLength);
}
inline RowIndex indexJsonLines(std::string_view data, std::uint64_t maxRowLength) {
    return indexRows(RowSyntax::jsonLines, ',', data, maxRowLength);
}
