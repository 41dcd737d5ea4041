// DelimitedFieldReader: reads fields of delimited rows straight from the raw bytes, with the
// dialect's rules (DelimitedDialect), as TabularEngine::parseDelimitedRow does, so that column
// extraction, sorting, statistics and cell-wise search see the texts TabularDataset::row would give without
// decoding whole rows or allocating per row.
//
// Unquoted fields and quoted fields without doubled quotes come back as views into the bytes;
// doubled quotes are unescaped, and invalid UTF-8 repaired, into buffers the reader reuses, so a
// returned view lives until the next call. One reader serves one thread.
//
//     DelimitedFieldReader reader(dataset.data.view(), dataset.delimiter);
//     DelimitedFieldReader::Field field = reader.field(start, end, 7);
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DelimitedDialect.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class DelimitedFieldReader {
public:
    struct Field {
        std::string_view text;  // the decoded field text
        bool inData;            // true when `text` points into the reader's data (or is empty)
    };

    // `data` must stay readable for ByteBuffer::kReadablePadding bytes past its end.
    DelimitedFieldReader(std::string_view data, std::uint8_t delimiter);

    // Field `column` (>= 0) of the row in bytes [start, end), end <= data size: the cell TabularDataset::row
    // holds at that position, or the empty text when the row has fewer fields.
    Field field(std::uint64_t start, std::uint64_t end, std::int64_t column);

    // Field `column` (>= 0) of the row in [start, end), end <= data size, into `text` (a view into
    // the data) when no quote byte comes before the field's end and the field is all ASCII, as
    // most fields are; false otherwise, and field() reads it by the full rules. A row with fewer
    // fields gives the empty text, as field() does. Reads 64 bytes at a time, without state.
    bool plainAsciiField(std::uint64_t start, std::uint64_t end, std::int64_t column, std::string_view& text) const;

    // Calls visit(text) for each cell TabularDataset::row gives for the row in [start, end), followed by an
    // empty text when the row is shorter than `expectedColumns`, until visit returns true.
    // Returns whether it did.
    template <typename Visit>
    bool anyCell(std::uint64_t start, std::uint64_t end, std::int64_t expectedColumns, Visit&& visit) {
        std::int64_t count = 0;
        const bool stopped =
            DelimitedDialect::forEachField(data_.data(), start, end, delimiter_, DelimitedDialect::PaddedSearch{},
                                           [&](const DelimitedDialect::RawField& field) {
                                               ++count;
                                               return visit(decoded(field).text);
                                           });
        return stopped || (count < expectedColumns && visit(std::string_view()));
    }

private:
    // Skips up to `count` fields from the field start `p` while no quote byte is in the way, 64
    // bytes at a time; returns the start of the next field and lowers `count` by the fields skipped.
    std::size_t skipFieldsFast(std::size_t p, std::size_t end, std::int64_t& count) const;
    // plainAsciiField for a row of at most 128 bytes.
    bool plainAsciiFieldOfShortRow(std::uint64_t start, std::uint64_t end, std::int64_t column,
                                   std::string_view& text) const;
    // The text of `field`: a view into the data, or into a reused buffer after unescaping.
    Field decoded(const DelimitedDialect::RawField& field);
    // `bytes` as valid UTF-8: itself, or a repaired copy in repaired_.
    Field validated(std::string_view bytes, bool inData);

    std::string_view data_;  // the dataset's bytes, padded past the end
    char delimiter_;         // ',', ';' or TAB
    std::string unescaped_;  // reused buffer for quoted fields with doubled quotes
    std::string repaired_;   // reused buffer for fields with invalid UTF-8
};

// The quick field reading, inline: the column locator calls it for rows its masks do not cover.
#if defined(__SSE2__)
namespace delimited_field_detail {
// The delimiters and quotes among the 64 bytes at `block`, as bit masks.
struct BlockMasks {
    std::uint64_t delimiters = 0;
    std::uint64_t quotes = 0;

    BlockMasks(const char* block, char delimiter) {
        const __m128i delimiterBytes = _mm_set1_epi8(delimiter);
        const __m128i quoteBytes = _mm_set1_epi8(DelimitedDialect::kQuote);
        add<0>(block, delimiterBytes, quoteBytes);
        add<1>(block, delimiterBytes, quoteBytes);
        add<2>(block, delimiterBytes, quoteBytes);
        add<3>(block, delimiterBytes, quoteBytes);
    }

    template <int Part>
    void add(const char* block, __m128i delimiterBytes, __m128i quoteBytes) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * Part));
        delimiters |= mask(_mm_cmpeq_epi8(bytes, delimiterBytes)) << (16 * Part);
        quotes |= mask(_mm_cmpeq_epi8(bytes, quoteBytes)) << (16 * Part);
    }

    void keepOnly(std::uint64_t bits) {
        delimiters &= bits;
        quotes &= bits;
    }

    static std::uint64_t mask(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }
};

inline std::uint64_t bitsBelow(unsigned position) { return (std::uint64_t{1} << position) - 1; }

using Bits128 = unsigned __int128;

inline Bits128 bitsBelow128(std::size_t position) {
    return position >= 128 ? ~Bits128{0} : (Bits128{1} << position) - 1;
}

inline std::size_t lowestBit128(Bits128 bits) {
    const auto low = static_cast<std::uint64_t>(bits);
    return low ? static_cast<std::size_t>(std::countr_zero(low))
               : 64 + static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(bits >> 64)));
}

// True when the `size` bytes at `text` are all below 0x80; may read up to 15 bytes past them.
inline bool isAsciiPadded(const char* text, std::size_t size) {
    for (std::size_t at = 0; at < size; at += 16) {
        std::uint64_t high = BlockMasks::mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at)));
        if (size - at < 16) high &= bitsBelow(static_cast<unsigned>(size - at));
        if (high) return false;
    }
    return true;
}
}  // namespace delimited_field_detail
#endif

#if defined(__SSE2__)
// Most rows fit in two 64-byte blocks: their masks are taken together, as 128 bits, so that
// finding the field takes no branch on where it lies.
inline bool DelimitedFieldReader::plainAsciiFieldOfShortRow(std::uint64_t start, std::uint64_t end, std::int64_t column,
                                                            std::string_view& text) const {
    using namespace delimited_field_detail;
    const std::size_t length = end - start;
    const BlockMasks first(data_.data() + start, delimiter_);
    Bits128 delimiters = first.delimiters;
    Bits128 quotes = first.quotes;
    if (length > 64) {  // the row's last 64 bytes, overlapping the first block: no byte past the row is read
        const BlockMasks last(data_.data() + end - 64, delimiter_);
        delimiters |= Bits128{last.delimiters} << (length - 64);
        quotes |= Bits128{last.quotes} << (length - 64);
    }
    const Bits128 inRow = bitsBelow128(length);
    delimiters &= inRow;
    quotes &= inRow;
    std::size_t fieldStart = 0;
    if (column > 0) {
        for (std::int64_t passed = 1; passed < column && delimiters; ++passed) delimiters &= delimiters - 1;
        if (!delimiters) {  // fewer fields, unless a quote hides delimiters
            text = {};
            return !quotes;
        }
        fieldStart = lowestBit128(delimiters) + 1;
        delimiters &= delimiters - 1;
    }
    const std::size_t fieldEnd = delimiters ? lowestBit128(delimiters) : length;
    if (quotes & bitsBelow128(fieldEnd)) return false;
    text = std::string_view(data_.data() + start + fieldStart, fieldEnd - fieldStart);
    return isAsciiPadded(text.data(), text.size());
}
#endif

inline bool DelimitedFieldReader::plainAsciiField(std::uint64_t start, std::uint64_t end, std::int64_t column,
                                                  std::string_view& text) const {
#if defined(__SSE2__)
    using namespace delimited_field_detail;
    if (start >= end) {
        text = {};
        return true;
    }
    if (end - start <= 128) return plainAsciiFieldOfShortRow(start, end, column, text);
    std::int64_t delimitersToPass = column;  // before the field starts
    std::size_t fieldStart = start;
    for (std::size_t block = start; block < end; block += 64) {
        BlockMasks masks(data_.data() + block, delimiter_);
        if (end - block < 64) masks.keepOnly(bitsBelow(static_cast<unsigned>(end - block)));
        if (delimitersToPass > 0) {
            unsigned at = 0;  // the last delimiter passed
            for (; delimitersToPass > 0 && masks.delimiters; --delimitersToPass) {
                at = static_cast<unsigned>(std::countr_zero(masks.delimiters));
                masks.delimiters &= masks.delimiters - 1;
            }
            if (delimitersToPass > 0) {
                if (masks.quotes) return false;
                continue;
            }
            if (masks.quotes & bitsBelow(at)) return false;
            fieldStart = block + at + 1;
            masks.keepOnly(~bitsBelow(at) << 1);  // the bytes after the field's opening delimiter
        }
        if (masks.delimiters) {
            const auto at = static_cast<unsigned>(std::countr_zero(masks.delimiters));
            if (masks.quotes & bitsBelow(at)) return false;
            text = std::string_view(data_.data() + fieldStart, block + at - fieldStart);
            return isAsciiPadded(text.data(), text.size());
        }
        if (masks.quotes) return false;
    }
    // The field runs to the row's end, or the row has fewer fields.
    text = delimitersToPass > 0 ? std::string_view() : std::string_view(data_.data() + fieldStart, end - fieldStart);
    return isAsciiPadded(text.data(), text.size());
#else
    (void)start;
    (void)end;
    (void)column;
    (void)text;
    return false;
#endif
}
