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
