// Field reading over raw delimited bytes with the dialect's field rules. Searches look at 16 or 64
// bytes at a time: the padding after the dataset's bytes makes reading past a row's end safe, and
// positions past the end are ignored.
#include "engine/formats/delimited/DelimitedFieldReader.h"

#include <algorithm>
#include <bit>

#include "engine/core/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using DelimitedDialect::kQuote;

DelimitedFieldReader::DelimitedFieldReader(std::string_view data, std::uint8_t delimiter)
    : data_(data), delimiter_(static_cast<char>(delimiter)) {}

DelimitedFieldReader::Field DelimitedFieldReader::decoded(const DelimitedDialect::RawField& field) {
    if (!field.escaped) return validated(field.content, true);
    return validated(DelimitedDialect::text(field, unescaped_), false);
}

DelimitedFieldReader::Field DelimitedFieldReader::validated(std::string_view bytes, bool inData) {
    if (Utf8::isValid(bytes)) return {bytes, inData};
    repaired_.clear();
    Utf8::appendRepaired(repaired_, bytes);
    return {repaired_, false};
}

std::size_t DelimitedFieldReader::skipFieldsFast(std::size_t p, std::size_t end, std::int64_t& count) const {
#if defined(__SSE2__)
    const __m128i delimiter = _mm_set1_epi8(delimiter_);
    const __m128i quote = _mm_set1_epi8(kQuote);
    for (std::size_t block = p; count > 0 && block < end; block += 64) {
        std::uint64_t delimiters = 0, quotes = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_.data() + block + 16 * part));
            const auto d = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delimiter)));
            const auto q = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
            delimiters |= static_cast<std::uint64_t>(d) << (16 * part);
            quotes |= static_cast<std::uint64_t>(q) << (16 * part);
        }
        if (end - block < 64) {
            const std::uint64_t inside = (std::uint64_t{1} << (end - block)) - 1;
            delimiters &= inside;
            quotes &= inside;
        }
        // Delimiters before the first quote split fields whatever that quote turns out to be.
        if (quotes) delimiters &= (quotes & (0 - quotes)) - 1;
        while (count > 0 && delimiters) {
            p = block + static_cast<std::size_t>(std::countr_zero(delimiters)) + 1;
            delimiters &= delimiters - 1;
            --count;
        }
        if (quotes) return p;  // the field holding the quote needs the field-by-field rules
    }
    return p;
#else
    (void)end;
    (void)count;
    return p;
#endif
}

#if defined(__SSE2__)
namespace {
// The delimiters and quotes among the 64 bytes at `block`, as bit masks.
struct BlockMasks {
    std::uint64_t delimiters = 0;
    std::uint64_t quotes = 0;

    BlockMasks(const char* block, char delimiter) {
        const __m128i delimiterBytes = _mm_set1_epi8(delimiter);
        const __m128i quoteBytes = _mm_set1_epi8(kQuote);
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

std::uint64_t bitsBelow(unsigned position) { return (std::uint64_t{1} << position) - 1; }

using Bits128 = unsigned __int128;

Bits128 bitsBelow128(std::size_t position) { return position >= 128 ? ~Bits128{0} : (Bits128{1} << position) - 1; }

std::size_t lowestBit128(Bits128 bits) {
    const auto low = static_cast<std::uint64_t>(bits);
    return low ? static_cast<std::size_t>(std::countr_zero(low))
               : 64 + static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(bits >> 64)));
}

// True when the `size` bytes at `text` are all below 0x80; may read up to 15 bytes past them.
bool isAsciiPadded(const char* text, std::size_t size) {
    for (std::size_t at = 0; at < size; at += 16) {
        std::uint64_t high = BlockMasks::mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at)));
        if (size - at < 16) high &= bitsBelow(static_cast<unsigned>(size - at));
        if (high) return false;
    }
    return true;
}
}  // namespace
#endif

#if defined(__SSE2__)
// Most rows fit in two 64-byte blocks: their masks are taken together, as 128 bits, so that
// finding the field takes no branch on where it lies.
bool DelimitedFieldReader::plainAsciiFieldOfShortRow(std::uint64_t start, std::uint64_t end, std::int64_t column,
                                                     std::string_view& text) const {
    const std::size_t length = end - start;
    const BlockMasks first(data_.data() + start, delimiter_);
    Bits128 delimiters = first.delimiters;
    Bits128 quotes = first.quotes;
    if (length > 64) {
        const BlockMasks second(data_.data() + start + 64, delimiter_);
        delimiters |= Bits128{second.delimiters} << 64;
        quotes |= Bits128{second.quotes} << 64;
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

bool DelimitedFieldReader::plainAsciiField(std::uint64_t start, std::uint64_t end, std::int64_t column,
                                           std::string_view& text) const {
#if defined(__SSE2__)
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

DelimitedFieldReader::Field DelimitedFieldReader::field(std::uint64_t start, std::uint64_t end, std::int64_t column) {
    if (start >= end) return {{}, true};
    std::int64_t remaining = column;
    std::size_t p = skipFieldsFast(start, end, remaining);
    for (; remaining > 0; --remaining) {
        const std::size_t delimiterAt =
            DelimitedDialect::readField(data_.data(), p, end, delimiter_, DelimitedDialect::PaddedSearch{}).delimiterAt;
        if (delimiterAt >= end) return {{}, true};  // the row ends before the field begins
        p = delimiterAt + 1;
    }
    return decoded(DelimitedDialect::readField(data_.data(), p, end, delimiter_, DelimitedDialect::PaddedSearch{}));
}
