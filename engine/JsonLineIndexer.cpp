// JSON Lines row scan: each 64-byte block becomes one bit mask of its CR and LF bytes, and only
// the line ends are visited. CR LF needs no special case: the empty line between them is no row.
#include "engine/JsonLineIndexer.h"

#include <cstring>
#include <string>

#include "engine/TabularEngineError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bit i set when byte i of the 64-byte block is CR or LF.
inline std::uint64_t lineEndMask(const char* block) {
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(ends))) << (16 * part);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(block[i] == '\n' || block[i] == '\r') << i;
    return mask;
#endif
}

inline bool isBlank(char byte) { return byte == ' ' || byte == '\t'; }

class RowCollector {
public:
    RowCollector(JsonLineIndex& index, const char* data, std::uint64_t maxRowLength)
        : index_(index), data_(data), maxRowLength_(maxRowLength) {}

    // The line from the previous end to `position` (a CR, an LF or the end of the data) is done.
    inline void lineEndsAt(std::uint64_t position) {
        std::uint64_t first = lineStart_;
        std::uint64_t last = position;
        lineStart_ = position + 1;
        while (first < last && isBlank(data_[first])) ++first;
        while (last > first && isBlank(data_[last - 1])) --last;
        if (first < last) append(first, last - first);
    }

    void startAt(std::uint64_t position) { lineStart_ = position; }
    std::uint64_t lineStart() const { return lineStart_; }

private:
    void append(std::uint64_t offset, std::uint64_t length) {
        if (length > maxRowLength_) {
            throw TabularEngineError::invalidFormat("Line " + std::to_string(index_.rowOffsets.size() + 1) +
                                                    " is longer than " + std::to_string(maxRowLength_) +
                                                    " bytes, the longest row that can be indexed.");
        }
        index_.rowOffsets.push_back(offset);
        index_.rowLengths.push_back(static_cast<std::uint32_t>(length));
    }

    JsonLineIndex& index_;
    const char* data_;             // the indexed bytes
    std::uint64_t maxRowLength_;   // longest row the index may hold
    std::uint64_t lineStart_ = 0;  // first byte of the line being scanned
};

}  // namespace

JsonLineIndex indexJsonLines(std::string_view data, std::uint64_t maxRowLength) {
    JsonLineIndex index;
    const std::uint64_t size = data.size();
    const std::size_t reserve = size <= 8192 ? 64 : size / 128;
    index.rowOffsets.reserve(reserve);
    index.rowLengths.reserve(reserve);

    const std::uint64_t start = size >= 3 && data.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    RowCollector rows(index, data.data(), maxRowLength);
    rows.startAt(start);

    auto visitEnds = [&](std::uint64_t ends, std::uint64_t blockStart) {
        while (ends != 0) {
            rows.lineEndsAt(blockStart + static_cast<std::uint64_t>(__builtin_ctzll(ends)));
            ends &= ends - 1;
        }
    };
    std::uint64_t position = start;
    for (; position + 64 <= size; position += 64) visitEnds(lineEndMask(data.data() + position), position);
    if (position < size) {
        char tail[64] = {};
        const std::uint64_t remaining = size - position;
        std::memcpy(tail, data.data() + position, remaining);
        visitEnds(lineEndMask(tail) & ((std::uint64_t{1} << remaining) - 1), position);
    }
    if (rows.lineStart() < size) rows.lineEndsAt(size);
    return index;
}
