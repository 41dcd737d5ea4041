// IrregularRows: a row without quotes has one field more than it has delimiter bytes, which a
// vectorised count finds; only rows with quotes walk their fields through the dialect.
#include "engine/formats/delimited/IrregularRows.h"

#include <algorithm>
#include <cstring>

#include "engine/core/DelimitedDialect.h"
#include "engine/core/parallel/EngineThreads.h"
#include "engine/core/parallel/ParallelRanges.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr std::size_t kMinRowsPerThread = 65536;

struct PartResult {
    std::vector<std::int64_t> rows;
    bool quotedLineBreaks = false;
};

std::size_t countByte(const char* begin, std::size_t length, char wanted) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < length; ++at) count += begin[at] == wanted;
    return count;
}

// The delimiters of a row, and whether it holds a quote, 16 bytes at a time.
struct RowBytes {
    std::size_t delimiters = 0;
    bool quoted = false;
};

inline RowBytes classifyRow(const char* begin, std::size_t length, char delimiter) {
    RowBytes row;
    std::size_t at = 0;
#if defined(__SSE2__)
    // Matches are summed as bytes (a compare gives -1 per match) and folded into 64-bit sums
    // before a byte can overflow: no population count, which without -mpopcnt is a library call.
    const __m128i wanted = _mm_set1_epi8(delimiter);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i zero = _mm_setzero_si128();
    __m128i quotes = zero;
    while (at + 16 <= length) {
        __m128i counts = zero;
        for (int step = 0; step < 255 && at + 16 <= length; ++step, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(bytes, wanted));
            quotes = _mm_or_si128(quotes, _mm_cmpeq_epi8(bytes, quote));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        row.delimiters += static_cast<std::size_t>(_mm_cvtsi128_si64(sums)) +
                          static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    row.quoted = _mm_movemask_epi8(quotes) != 0;
#endif
    for (; at < length; ++at) {
        row.delimiters += begin[at] == delimiter;
        row.quoted = row.quoted || begin[at] == '"';
    }
    return row;
}

void scanRows(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
              std::size_t headerFields, std::size_t first, std::size_t last, PartResult& result) {
    const char* base = data.data();
    for (std::size_t row = first; row < last; ++row) {
        const std::size_t start = offsets[row];
        const std::size_t length = std::min<std::size_t>(lengths[row], data.size() - std::min(start, data.size()));
        const char* bytes = base + start;
        std::size_t fields;
        bool longQuote = false;
        const RowBytes shape = classifyRow(bytes, length, delimiter);
        if (!shape.quoted) {
            fields = 1 + shape.delimiters;
        } else {
            fields = 0;
            DelimitedDialect::forEachField(base, start, start + length, delimiter, DelimitedDialect::MemchrSearch{},
                                           [&](const DelimitedDialect::RawField&) {
                                               ++fields;
                                               return false;
                                           });
            const std::size_t lineEnds = countByte(bytes, length, '\n') + countByte(bytes, length, '\r');
            if (lineEnds > 0) result.quotedLineBreaks = true;
            longQuote = lineEnds > IrregularRows::kLongestQuotedLines;
        }
        if (fields != headerFields || longQuote) result.rows.push_back(static_cast<std::int64_t>(row));
    }
}

// True when the text ends inside a quoted field of its last row.
bool endsInsideQuotes(std::string_view data, std::size_t start, std::size_t length, char delimiter) {
    DelimitedDialect::LineScanner scanner(delimiter);
    for (const char byte : data.substr(start, length)) scanner.next(byte);
    return scanner.insideQuotes();
}
}  // namespace

namespace IrregularRows {

IrregularRowScan scan(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
                      std::size_t headerFields) {
    const std::size_t rowCount = offsets.size();
    const unsigned cores = EngineThreads::count();
    const std::size_t parts = std::clamp<std::size_t>(rowCount / kMinRowsPerThread, 1, cores);
    std::vector<PartResult> results(parts);
    const auto bounds = [&](std::size_t part) { return rowCount * part / parts; };
    ParallelRanges::forEachIndex(parts, [&](std::size_t part) {
        scanRows(data, offsets, lengths, delimiter, headerFields, bounds(part), bounds(part + 1), results[part]);
    });

    auto rows = std::make_shared<std::vector<std::int64_t>>();
    IrregularRowScan scan;
    for (PartResult& result : results) {
        rows->insert(rows->end(), result.rows.begin(), result.rows.end());
        scan.quotedLineBreaks = scan.quotedLineBreaks || result.quotedLineBreaks;
    }
    if (rowCount > 0) {
        const std::size_t last = rowCount - 1;
        const bool lastIrregular = !rows->empty() && rows->back() == static_cast<std::int64_t>(last);
        if (!lastIrregular && endsInsideQuotes(data, offsets[last], lengths[last], delimiter)) {
            rows->push_back(static_cast<std::int64_t>(last));
        }
    }
    scan.rows = std::move(rows);
    return scan;
}

}  // namespace IrregularRows
