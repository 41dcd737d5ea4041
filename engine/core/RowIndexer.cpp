// Row scan. Each 64-byte block becomes two bit masks (quote bytes, CR/LF bytes). A block without
// quotes, outside any quoted field, needs nothing more: its line ends are the row ends.
//
// For delimited text a quote opens a quoted field only at the start of a field (DelimitedDialect).
// A block with quotes (or inside a quoted field) also gets a delimiter mask, and first supposes
// that every quote toggles the state, as in files where all quotes are well placed: a prefix XOR
// of the quote mask then marks the bytes inside quoted fields (a doubled quote flips the state
// twice, garbage after a closing quote lies outside). That holds up to the first stray quote:
// one that would open a section although it neither starts a field nor follows a closing quote
// (an inch mark, a quoted word inside unquoted text). Such a quote is an ordinary byte of an
// unquoted field, like every quote up to that field's end; the scan takes the prefix XOR result
// up to the stray quote and supposes again after the field's end. So a block costs a few bit
// operations per field with stray quotes, and none per well-placed quoted field.
//
// Line ends inside quoted fields drop out. The tests check this scan against the dialect's
// byte-by-byte LineScanner.
//
// Because empty lines are never rows, CR LF needs no special case: the LF after a CR ends an
// empty line, which is skipped. A delimited file's very first line is the header even when empty.
#include "engine/core/RowIndexer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <exception>
#include <vector>

#include "engine/core/BitMasks.h"
#include "engine/core/DelimitedDialect.h"
#include "engine/core/TabularEngineError.h"
#include "engine/core/parallel/ParallelRanges.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct BlockMasks {
    std::uint64_t quotes;    // bit i set when byte i is '"'
    std::uint64_t lineEnds;  // bit i set when byte i is CR or LF
};

inline BlockMasks classifyBlock(const char* block) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    BlockMasks masks{0, 0};
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const auto quoteBits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        const auto endBits = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn))));
        masks.quotes |= static_cast<std::uint64_t>(quoteBits) << (16 * part);
        masks.lineEnds |= static_cast<std::uint64_t>(endBits) << (16 * part);
    }
    return masks;
#else
    BlockMasks masks{0, 0};
    for (int i = 0; i < 64; ++i) {
        const char byte = block[i];
        masks.quotes |= static_cast<std::uint64_t>(byte == '"') << i;
        masks.lineEnds |= static_cast<std::uint64_t>(byte == '\n' || byte == '\r') << i;
    }
    return masks;
#endif
}

// Bit i set when byte i of the block is `wanted`.
inline std::uint64_t byteMask(const char* block, char wanted) {
#if defined(__SSE2__)
    const __m128i target = _mm_set1_epi8(wanted);
    std::uint64_t mask = 0;
#pragma GCC unroll 4
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, target))))
                << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(block[i] == wanted) << i;
    return mask;
#endif
}

constexpr std::uint64_t kAllBits = ~std::uint64_t{0};
constexpr std::uint64_t kLastBit = std::uint64_t{1} << 63;

inline bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

// The 1-based number of the line that holds byte `offset`, counting from `begin`: CR, LF and
// CR LF each end one line. Only an error message asks, so the bytes are simply walked.
std::uint64_t lineNumberAt(const char* data, std::uint64_t begin, std::uint64_t offset) {
    std::uint64_t line = 1;
    for (std::uint64_t at = begin; at < offset; ++at) {
        if (data[at] == '\n' || (data[at] == '\r' && !(at + 1 < offset && data[at + 1] == '\n'))) ++line;
    }
    return line;
}
}  // namespace

RowIndexer::RowIndexer(RowSyntax syntax, std::uint8_t delimiter, std::uint64_t expectedSize, std::uint64_t maxRowLength)
    : syntax_(syntax), delimiter_(static_cast<char>(delimiter)), maxRowLength_(maxRowLength) {
    // Delimited rows average more than 64 bytes in practice, JSON Lines more than 128.
    const std::uint64_t bytesPerRow = syntax == RowSyntax::delimited ? 64 : 128;
    const std::size_t reserve = expectedSize <= bytesPerRow * 64 ? 64 : expectedSize / bytesPerRow;
    index_.rowOffsets.reserve(reserve);
    index_.rowLengths.reserve(reserve);
}

inline void RowIndexer::appendRow(std::uint64_t offset, std::uint64_t length) {
    if (length > maxRowLength_) {
        // A delimited row is named by its number among the data rows, a JSON line by its number
        // in the file, blank lines included, which is where an editor shows it.
        const std::string name = syntax_ == RowSyntax::delimited
                                     ? "Row " + std::to_string(index_.rowOffsets.size() + 1)
                                     : "Line " + std::to_string(lineNumberAt(data_, scanStart_, offset));
        throw TabularEngineError::invalidFormat(name + " is longer than " + std::to_string(maxRowLength_) +
                                                " bytes, the longest row that can be indexed.");
    }
    index_.rowOffsets.push_back(offset);
    index_.rowLengths.push_back(static_cast<std::uint32_t>(length));
}

inline void RowIndexer::lineEndsAt(std::uint64_t position) {
    if (firstLinePending_) [[unlikely]] {
        firstLinePending_ = false;
        firstLineEnd_ = position;
        lineStart_ = position + 1;
        return;
    }
    std::uint64_t first = lineStart_;
    std::uint64_t last = position;
    lineStart_ = position + 1;
    if (syntax_ == RowSyntax::jsonLines) {
        while (first < last && isBlank(data_[first])) ++first;
        while (last > first && isBlank(data_[last - 1])) --last;
    } else if (!index_.header) {
        index_.header = std::make_pair(first, last);
        return;
    }
    if (last > first) appendRow(first, last - first);
}

std::uint64_t RowIndexer::quotedBytes(const char* block, std::uint64_t blockStart, std::uint64_t validBits,
                                      std::uint64_t quotes, std::uint64_t lineEnds) {
    if (quoteState_ == QuoteState::inside && quotes == 0) return kAllBits;  // a long quoted field goes on

    const auto isBoundary = [&](char byte) { return byte == delimiter_ || DelimitedDialect::isLineEnd(byte); };
    const std::uint64_t boundaries = (byteMask(block, delimiter_) & validBits) | lineEnds;
    const bool startsField = blockStart == scanStart_ || isBoundary(data_[blockStart - 1]);
    const std::uint64_t fieldStarts = (boundaries << 1) | (startsField ? 1 : 0);  // bytes that begin a field
    const std::uint64_t parity = prefixXor(quotes);  // bit i: odd number of quotes in bits 0 … i

    std::uint64_t inside = 0;  // the result: bytes inside quoted fields
    unsigned from = 0;         // bits below this one are settled; quoteState_ holds before it
    while (true) {
        // Suppose every quote from `from` on toggles the state. That is right up to the first quote
        // that opens a section outside a field start, unless it is the second of a doubled quote.
        const std::uint64_t ahead = kAllBits << from;
        const std::uint64_t startBit = std::uint64_t{1} << from;
        const bool startsInside = quoteState_ == QuoteState::inside;
        const std::uint64_t parityBefore = from > 0 && ((parity >> (from - 1)) & 1) ? kAllBits : 0;
        // 1 = inside, after each byte.
        const std::uint64_t state = parity ^ parityBefore ^ (startsInside ? kAllBits : 0);
        const std::uint64_t stateBefore = ((state << 1) & (ahead << 1)) | (startsInside ? startBit : 0);
        const std::uint64_t afterQuote =
            ((quotes << 1) & (ahead << 1)) | (quoteState_ == QuoteState::afterQuote ? startBit : 0);
        const std::uint64_t strayQuotes = quotes & ahead & ~stateBefore & ~fieldStarts & ~afterQuote;
        if (strayQuotes == 0) {
            inside |= state & ahead;
            if (state & kLastBit)
                quoteState_ = QuoteState::inside;
            else
                quoteState_ = (quotes & kLastBit) ? QuoteState::afterQuote : QuoteState::outside;  // a closing quote
            return inside;
        }
        // The first stray quote is an ordinary byte of an unquoted field, and so is every quote up
        // to the field's end: go on after the next delimiter or line end.
        const auto strayAt = static_cast<unsigned>(std::countr_zero(strayQuotes));
        inside |= state & ahead & ~(kAllBits << strayAt);
        quoteState_ = QuoteState::outside;
        const std::uint64_t fieldEnds = boundaries & (kAllBits << strayAt);
        if (fieldEnds == 0) return inside;  // the field goes on into the next block
        const auto fieldEndAt = static_cast<unsigned>(std::countr_zero(fieldEnds));
        if (fieldEndAt == 63) return inside;
        from = fieldEndAt + 1;
    }
}

inline void RowIndexer::scanBlock(const char* block, std::uint64_t blockStart, std::uint64_t validBits) {
    const BlockMasks masks = classifyBlock(block);
    std::uint64_t terminators = masks.lineEnds & validBits;
    if (syntax_ == RowSyntax::delimited) {
        const std::uint64_t quotes = masks.quotes & validBits;
        if (quotes != 0 || quoteState_ != QuoteState::outside) {
            terminators &= ~quotedBytes(block, blockStart, validBits, quotes, terminators);
        }
    }
    while (terminators != 0) {
        lineEndsAt(blockStart + static_cast<std::uint64_t>(__builtin_ctzll(terminators)));
        terminators &= terminators - 1;
    }
}

void RowIndexer::begin(std::string_view data) {
    started_ = true;
    scanStart_ = position_ = lineStart_ = DelimitedDialect::byteOrderMarkLength(data);
}

void RowIndexer::scanAvailable(std::string_view available, unsigned threads, std::uint64_t minPieceBytes) {
    if (!started_) {
        if (available.size() < 3) return;  // the byte-order mark decides where scanning starts
        begin(available);
    }
    data_ = available.data();
    const std::uint64_t size = available.size();
    const std::uint64_t end = size < position_ ? position_ : position_ + (size - position_) / 64 * 64;
    const std::uint64_t pieceBytes = std::max<std::uint64_t>(minPieceBytes, 64);
    const auto pieces = static_cast<unsigned>(std::min<std::uint64_t>(threads, (end - position_) / pieceBytes));
    if (pieces >= 2)
        scanInPieces(end, pieces);
    else
        scanBlocks(end);
}

void RowIndexer::scanBlocks(std::uint64_t end) {
    if (!beforeScan_) {
        for (; position_ < end; position_ += 64) scanBlock(data_ + position_, position_, kAllBits);
        return;
    }
    while (position_ < end) {
        const std::uint64_t stepEnd = std::min(end, position_ + kBeforeScanStep);
        beforeScan_(position_, stepEnd);
        for (; position_ < stepEnd; position_ += 64) scanBlock(data_ + position_, position_, kAllBits);
    }
}

void RowIndexer::scanInPieces(std::uint64_t end, unsigned pieces) {
    const std::uint64_t blocks = (end - position_) / 64;
    std::vector<std::uint64_t> starts(pieces + 1);
    for (unsigned piece = 0; piece <= pieces; ++piece) starts[piece] = position_ + blocks * piece / pieces * 64;

    // Pieces after the first scanned at once with it, supposing they start outside quotes.
    std::vector<std::optional<RowIndexer>> ahead(pieces);
    for (unsigned piece = 1; piece < pieces; ++piece) {
        RowIndexer& scanner = ahead[piece].emplace(syntax_, static_cast<std::uint8_t>(delimiter_),
                                                   starts[piece + 1] - starts[piece], maxRowLength_);
        scanner.data_ = data_;
        scanner.started_ = true;
        scanner.scanStart_ = scanStart_;
        scanner.position_ = scanner.lineStart_ = starts[piece];
        scanner.firstLinePending_ = true;
        scanner.beforeScan_ = beforeScan_;
        if (syntax_ == RowSyntax::delimited) scanner.index_.header = std::make_pair(0, 0);  // lines are rows
    }
    std::exception_ptr firstPieceError;
    ParallelRanges::forEachIndex(pieces, [&](std::size_t piece) {
        try {
            if (piece == 0) {
                scanBlocks(starts[1]);
            } else {
                ahead[piece]->scanBlocks(starts[piece + 1]);
            }
        } catch (...) {
            if (piece == 0) firstPieceError = std::current_exception();
            ahead[piece].reset();  // an over-long row: the ordered scan reports it with its number
        }
    });
    if (firstPieceError) std::rethrow_exception(firstPieceError);

    // Accepted pieces get their places in the index here, in order, and are copied there at once
    // after: one thread copying (and first touching) every piece's rows took longer than the scan.
    struct Placement {
        const RowIndex* rows;
        std::size_t at;
    };
    std::vector<Placement> placements;
    for (unsigned piece = 1; piece < pieces; ++piece) {
        std::optional<RowIndexer>& scanner = ahead[piece];
        if (!scanner || quoteState_ != QuoteState::outside) {
            scanBlocks(starts[piece + 1]);  // the supposition failed: scan the piece in order
            scanner.reset();
            continue;
        }
        if (scanner->firstLineEnd_) {
            lineEndsAt(*scanner->firstLineEnd_);
            lineStart_ = scanner->lineStart_;
            const RowIndex& rows = scanner->index_;
            const std::size_t at = index_.rowOffsets.size();
            index_.rowOffsets.resize(at + rows.rowOffsets.size());  // entries left unwritten until the copy
            index_.rowLengths.resize(at + rows.rowLengths.size());
            placements.push_back({&rows, at});
        }
        quoteState_ = scanner->quoteState_;
        position_ = starts[piece + 1];
    }
    ParallelRanges::forEachIndex(placements.size(), [&](std::size_t i) {
        const RowIndex& rows = *placements[i].rows;
        std::copy(rows.rowOffsets.begin(), rows.rowOffsets.end(), index_.rowOffsets.data() + placements[i].at);
        std::copy(rows.rowLengths.begin(), rows.rowLengths.end(), index_.rowLengths.data() + placements[i].at);
    });
}

RowIndex RowIndexer::finish(std::string_view data) {
    const std::uint64_t size = data.size();
    if (!started_) begin(data);
    data_ = data.data();
    if (position_ >= size && lineStart_ >= size) return std::move(index_);
    scanAvailable(data, EngineThreads::count());
    if (position_ < size) {
        char tail[64] = {};
        const std::uint64_t remaining = size - position_;
        std::memcpy(tail, data.data() + position_, remaining);
        scanBlock(tail, position_, (std::uint64_t{1} << remaining) - 1);
        position_ = size;
    }
    if (lineStart_ < size) lineEndsAt(size);
    return std::move(index_);
}

RowIndex indexRows(RowSyntax syntax, std::uint8_t delimiter, std::string_view data, std::uint64_t maxRowLength) {
    RowIndexer indexer(syntax, delimiter, data.size(), maxRowLength);
    return indexer.finish(data);
}
