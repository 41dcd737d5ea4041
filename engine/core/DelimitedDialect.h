// DelimitedDialect: how delimited text (CSV with ',' or ';', TSV) is read, stated once. The row
// parser, the column reader, the analysis row reader and the delimiter sniffer read fields and
// lines through this file; the row index keeps its own 64-bytes-at-a-time scan, which is tested
// against LineScanner below.
//
//  - A leading UTF-8 byte-order mark (EF BB BF) is not part of the text.
//  - A line ends at LF, at CR, or at CR LF; a line end inside a quoted field belongs to the row.
//  - A field whose first byte is '"' is quoted. It runs to the next single quote, "" inside it
//    stands for one quote, and an unclosed quote runs to the end of the row. The bytes between
//    the closing quote and the next delimiter are dropped.
//  - A quote anywhere else is an ordinary byte: `12" display` and `x "y" z` are plain fields.
//  - A row that ends with a delimiter ends with one empty field.
//
//     std::string unescaped;
//     DelimitedDialect::forEachField(row.data(), 0, row.size(), ',', DelimitedDialect::MemchrSearch{},
//                                    [&](const DelimitedDialect::RawField& field) {
//                                        use(DelimitedDialect::text(field, unescaped));
//                                        return false;  // true stops the walk
//                                    });
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DelimitedDialect {

inline constexpr char kQuote = '"';

// 3 when `data` starts with the UTF-8 byte-order mark, otherwise 0.
std::size_t byteOrderMarkLength(std::string_view data);

inline bool isLineEnd(char byte) { return byte == '\n' || byte == '\r'; }

// Finds `byte` in data[from, end): its position, or end. Works on any buffer.
struct MemchrSearch {
    std::size_t operator()(const char* data, std::size_t from, std::size_t end, char byte) const {
        if (from >= end) return end;
        const void* hit = std::memchr(data + from, byte, end - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : end;
    }
};

// The same search 16 bytes at a time, for buffers with at least 16 readable bytes past `end`
// (a ByteBuffer's padding): short fields cost one compare instead of a call.
struct PaddedSearch {
    std::size_t operator()(const char* data, std::size_t from, std::size_t end, char byte) const {
#if defined(__SSE2__)
        const __m128i wanted = _mm_set1_epi8(byte);
        for (; from < end; from += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
            if (mask) {
                const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(mask));
                return at < end ? at : end;
            }
        }
        return end;
#else
        return MemchrSearch{}(data, from, end, byte);
#endif
    }
};

// One field as it stands in the bytes.
struct RawField {
    std::string_view content;  // a quoted field's bytes between its quotes, otherwise the whole field
    bool escaped = false;      // content holds doubled quotes, each standing for one quote
    std::size_t delimiterAt;   // the delimiter after the field, or the row's end
};

// With the opening quote of a field at `open`: the position of its closing quote, or `end` when
// it never closes. Sets `escaped` when a doubled quote lies on the way.
inline std::size_t findClosingQuote(const char* data, std::size_t open, std::size_t end, bool& escaped) {
    std::size_t i = open + 1;
    while (i < end) {
        const void* hit = std::memchr(data + i, kQuote, end - i);
        if (!hit) return end;
        const auto quoteAt = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (quoteAt + 1 < end && data[quoteAt + 1] == kQuote) {
            escaped = true;
            i = quoteAt + 2;
            continue;
        }
        return quoteAt;
    }
    return end;
}

// The field that starts at `p` in the row [.., end); at p == end, the empty last field.
template <class Search>
inline RawField readField(const char* data, std::size_t p, std::size_t end, char delimiter, Search search) {
    if (p >= end) return {{}, false, end};
    if (data[p] != kQuote) {
        const std::size_t delimiterAt = search(data, p, end, delimiter);
        return {std::string_view(data + p, delimiterAt - p), false, delimiterAt};
    }
    bool escaped = false;
    const std::size_t closingQuote = findClosingQuote(data, p, end, escaped);
    // The bytes after the closing quote are dropped up to the next delimiter.
    const std::size_t delimiterAt = closingQuote < end ? search(data, closingQuote + 1, end, delimiter) : end;
    return {std::string_view(data + p + 1, closingQuote - (p + 1)), escaped, delimiterAt};
}

// Calls visit(field) for each field of the row in bytes [start, end), in order, until visit
// returns true; returns whether it did. An empty range has no fields.
template <class Search, class Visit>
inline bool forEachField(const char* data, std::size_t start, std::size_t end, char delimiter, Search search,
                         Visit&& visit) {
    if (start >= end) return false;
    for (std::size_t p = start;;) {
        const RawField field = readField(data, p, end, delimiter, search);
        if (visit(field)) return true;
        if (field.delimiterAt >= end) return false;
        p = field.delimiterAt + 1;  // at `end` after a trailing delimiter: one empty field follows
    }
}

// Appends a quoted field's content with each doubled quote turned into one quote.
void appendUnescaped(std::string& out, std::string_view content);

// The field's text: its content, or the content unescaped into `buffer` (a view into it).
inline std::string_view text(const RawField& field, std::string& buffer) {
    if (!field.escaped) return field.content;
    buffer.clear();
    appendUnescaped(buffer, field.content);
    return buffer;
}

// Reads the line structure byte by byte: which bytes end a line (a CR or LF outside quoted
// fields) and which delimiters split fields. The delimiter sniffer walks first lines with it, and
// it is the reference the row index's block scan is tested against.
//
//     DelimitedDialect::LineScanner scanner(',');
//     for (char byte : text) if (scanner.next(byte) == DelimitedDialect::LineScanner::Byte::lineEnd) ...
class LineScanner {
public:
    enum class Byte : std::uint8_t {
        ordinary,   // part of a field (quotes included)
        delimiter,  // splits two fields
        lineEnd,    // ends the line; the next byte starts a field
    };

    explicit LineScanner(char delimiter) : delimiter_(delimiter) {}

    // What `byte`, the next byte of the text, is; the first byte given starts a line.
    Byte next(char byte);
    // True while the bytes given so far end inside a quoted field.
    bool insideQuotes() const { return state_ == State::quoted; }

private:
    enum class State : std::uint8_t {
        fieldStart,     // at the first byte of a field
        unquoted,       // inside a field that did not start with a quote (or after a closing quote)
        quoted,         // inside a quoted field
        quoteInQuoted,  // after a quote inside a quoted field: it closes, or a second quote follows
    };

    char delimiter_;                   // ',', ';' or TAB
    State state_ = State::fieldStart;  // where the last byte left the scan
};

}  // namespace DelimitedDialect
