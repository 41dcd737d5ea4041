// Field reading over raw delimited bytes. The delimiter search looks at 16 bytes at a time:
// the padding after the dataset's bytes makes reading past a row's end safe, and positions past
// the end are ignored.
#include "engine/formats/DelimitedFieldReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr char kQuote = '"';
}

DelimitedFieldReader::DelimitedFieldReader(std::string_view data, std::uint8_t delimiter)
    : data_(data), delimiter_(static_cast<char>(delimiter)) {}

// Returns `end` when the range holds no delimiter. The vector loop may load up to 15 bytes past
// `end`, so the padding must be readable.
std::size_t DelimitedFieldReader::findDelimiter(std::size_t from, std::size_t end) const {
#if defined(__SSE2__)
    const __m128i delimiter = _mm_set1_epi8(delimiter_);
    for (; from < end; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_.data() + from));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delimiter)));
        if (mask) {
            const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(mask));
            // With from = 10 and end = 20, a match in bit 12 is position 22, which belongs to
            // later bytes, so the answer is `end`.
            return at < end ? at : end;
        }
    }
    return end;
#else
    if (from >= end) return end;
    const void* hit = std::memchr(data_.data() + from, delimiter_, end - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data_.data()) : end;
#endif
}

// `p` is the position of the opening quote. For "a""b" at p = 0, the quotes at 2 and 3 are a pair,
// the search resumes at 4 and the result is 5. An unclosed field gives `end`.
std::size_t DelimitedFieldReader::findClosingQuote(std::size_t p, std::size_t end) const {
    std::size_t i = p + 1;
    while (i < end) {
        const void* hit = std::memchr(data_.data() + i, kQuote, end - i);
        if (!hit) return end;
        const auto quoteAt = static_cast<std::size_t>(static_cast<const char*>(hit) - data_.data());
        // The bound check keeps a quote on the row's last byte from being paired with a quote that
        // lies beyond the row.
        if (quoteAt + 1 < end && data_[quoteAt + 1] == kQuote) {
            i = quoteAt + 2;  // a doubled quote stands for one quote inside the field
            continue;
        }
        return quoteAt;
    }
    return end;
}

// Needs p < end, since it reads data_[p] at once. The returned view points into the data when
// nothing had to change, otherwise into unescaped_ or repaired_, which later reads overwrite; a
// caller that keeps the text must copy it first.
DelimitedFieldReader::Field DelimitedFieldReader::readField(std::size_t p, std::size_t end,
                                                            std::size_t& delimiterAt) {
    if (data_[p] != kQuote) {
        delimiterAt = findDelimiter(p, end);
        return validated(data_.substr(p, delimiterAt - p), true);
    }
    const std::size_t closingQuote = findClosingQuote(p, end);  // end when the quote never closes
    delimiterAt = closingQuote < end ? findDelimiter(closingQuote + 1, end) : end;  // bytes after it are dropped
    const std::string_view content = data_.substr(p + 1, closingQuote - (p + 1));
    // Without an inner quote the content can be returned in place, with no copy.
    if (std::memchr(content.data(), kQuote, content.size()) == nullptr) return validated(content, true);
    unescaped_.clear();
    for (std::size_t i = 0; i < content.size(); ++i) {
        unescaped_.push_back(content[i]);
        if (content[i] == kQuote) ++i;  // inside the content every quote is doubled
    }
    return validated(unescaped_, false);
}

// `bytes` may itself be a view of unescaped_, so the repaired text needs a buffer of its own.
DelimitedFieldReader::Field DelimitedFieldReader::validated(std::string_view bytes, bool inData) {
    if (Utf8::isValid(bytes)) return {bytes, inData};
    repaired_.clear();
    Utf8::appendRepaired(repaired_, bytes);
    return {repaired_, false};
}

// Passes up to `count` delimiters, lowers `count` by those passed and returns the start of the
// field reached. Without SSE2 it passes none, and the loop in field() does all the work.
std::size_t DelimitedFieldReader::skipFieldsFast(std::size_t p, std::size_t end, std::int64_t& count) const {
#if defined(__SSE2__)
    const __m128i delimiter = _mm_set1_epi8(delimiter_);
    const __m128i quote = _mm_set1_epi8(kQuote);
    // Each round loads 64 bytes, which can reach 63 bytes past `end`.
    for (std::size_t block = p; count > 0 && block < end; block += 64) {
        std::uint64_t delimiters = 0, quotes = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_.data() + block + 16 * part));
            const auto d = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delimiter)));
            const auto q = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
            delimiters |= static_cast<std::uint64_t>(d) << (16 * part);
            quotes |= static_cast<std::uint64_t>(q) << (16 * part);
        }
        // The test also guards the shift, since shifting a 64-bit value by 64 is undefined. With
        // 10 bytes left the mask is 0x3FF.
        if (end - block < 64) {
            const std::uint64_t inside = (std::uint64_t{1} << (end - block)) - 1;
            delimiters &= inside;
            quotes &= inside;
        }
        // quotes & (0 - quotes) keeps the lowest set bit, and subtracting 1 sets all bits below
        // it: quotes 101000 gives 1000, then 0111.
        if (quotes) delimiters &= (quotes & (0 - quotes)) - 1;  // only delimiters before the first quote are safe
        while (count > 0 && delimiters) {
            p = block + static_cast<std::size_t>(std::countr_zero(delimiters)) + 1;
            // Clears the lowest set bit, the delimiter just passed.
            delimiters &= delimiters - 1;
            --count;
        }
        // `p` is still the start of a field, never the middle of one, so the caller can test
        // whether that field opens with a quote.
        if (quotes) return p;  // the quoted part needs the field-by-field rules
    }
    return p;
#else
    (void)end;
    (void)count;
    return p;
#endif
}

// `column` counts from 0. A row with too few fields gives an empty field, not an error.
DelimitedFieldReader::Field DelimitedFieldReader::field(std::uint64_t start, std::uint64_t end, std::int64_t column) {
    if (start >= end) return {{}, true};
    std::int64_t remaining = column;
    std::size_t p = skipFieldsFast(start, end, remaining);
    for (; remaining > 0; --remaining) {
        if (p >= end) return {{}, true};  // the row ends before the field begins
        // Jumping past the closing quote keeps delimiters inside the quotes from being counted.
        // For an unclosed quote, findClosingQuote gives `end`, and the min stops the + 1 from
        // going beyond it.
        if (data_[p] == kQuote) p = std::min<std::size_t>(findClosingQuote(p, end) + 1, end);
        const std::size_t delimiterAt = findDelimiter(p, end);
        if (delimiterAt >= end) return {{}, true};
        p = delimiterAt + 1;
    }
    if (p >= end) return {{}, true};  // after a trailing delimiter the last field is empty
    std::size_t delimiterAt = 0;
    return readField(p, static_cast<std::size_t>(end), delimiterAt);
}
