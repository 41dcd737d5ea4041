// Row scan. Each 64-byte block becomes two bit masks (quote bytes, CR/LF bytes); for delimited
// text a prefix XOR of the quote mask marks the bytes inside quoted sections, so line ends inside
// quotes drop out without a byte loop. Quote parity matches the dialect exactly: a doubled quote
// inside quotes flips the state twice, and every quote counts wherever it stands.
//
// Because empty lines are never rows, CR LF needs no special case: the LF after a CR ends an
// empty line, which is skipped. A delimited file's very first line is the header even when empty.
#include "engine/core/RowIndexer.h"

#include <cstring>
#include <string>

#include "engine/core/BitMasks.h"
#include "engine/core/TabularEngineError.h"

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
        const auto endBits = static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn))));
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

inline bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }
}  // namespace

RowIndexer::RowIndexer(RowSyntax syntax, std::uint64_t expectedSize, std::uint64_t maxRowLength)
    : syntax_(syntax), maxRowLength_(maxRowLength) {
    // Delimited rows average more than 64 bytes in practice, JSON Lines more than 128.
    const std::uint64_t bytesPerRow = syntax == RowSyntax::delimited ? 64 : 128;
    const std::size_t reserve = expectedSize <= bytesPerRow * 64 ? 64 : expectedSize / bytesPerRow;
    index_.rowOffsets.reserve(reserve);
    index_.rowLengths.reserve(reserve);
}

inline void RowIndexer::appendRow(std::uint64_t offset, std::uint64_t length) {
    if (length > maxRowLength_) {
        const char* noun = syntax_ == RowSyntax::delimited ? "Row " : "Line ";
        throw TabularEngineError::invalidFormat(noun + std::to_string(index_.rowOffsets.size() + 1) +
                                                " is longer than " + std::to_string(maxRowLength_) +
                                                " bytes, the longest row that can be indexed.");
    }
    index_.rowOffsets.push_back(offset);
    index_.rowLengths.push_back(static_cast<std::uint32_t>(length));
}

inline void RowIndexer::lineEndsAt(std::uint64_t position) {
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

inline void RowIndexer::scanBlock(const char* block, std::uint64_t blockStart, std::uint64_t validBits) {
    BlockMasks masks = classifyBlock(block);
    std::uint64_t terminators = masks.lineEnds & validBits;
    if (syntax_ == RowSyntax::delimited) {
        masks.quotes &= validBits;
        if (masks.quotes != 0 || insideQuotesCarry_ != 0) {
            const std::uint64_t insideQuotes = prefixXor(masks.quotes) ^ insideQuotesCarry_;
            terminators &= ~insideQuotes;
            insideQuotesCarry_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(insideQuotes) >> 63);
        }
    }
    while (terminators != 0) {
        lineEndsAt(blockStart + static_cast<std::uint64_t>(__builtin_ctzll(terminators)));
        terminators &= terminators - 1;
    }
}

void RowIndexer::begin(std::string_view data) {
    started_ = true;
    if (data.substr(0, 3) == "\xEF\xBB\xBF") position_ = lineStart_ = 3;
}

void RowIndexer::scanAvailable(std::string_view available) {
    if (!started_) {
        if (available.size() < 3) return;  // the byte-order mark decides where scanning starts
        begin(available);
    }
    data_ = available.data();
    const std::uint64_t size = available.size();
    for (; position_ + 64 <= size; position_ += 64) scanBlock(available.data() + position_, position_, ~std::uint64_t{0});
}

RowIndex RowIndexer::finish(std::string_view data) {
    const std::uint64_t size = data.size();
    if (!started_) begin(data);
    data_ = data.data();
    if (position_ >= size && lineStart_ >= size) return std::move(index_);
    scanAvailable(data);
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

RowIndex indexRows(RowSyntax syntax, std::string_view data, std::uint64_t maxRowLength) {
    RowIndexer indexer(syntax, data.size(), maxRowLength);
    return indexer.finish(data);
}
