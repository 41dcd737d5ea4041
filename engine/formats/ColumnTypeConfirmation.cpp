// The confirmation pass over every row: ranges of rows on every core, each going on from the
// sample's evidence, merged in range order.
#include "engine/formats/ColumnTypeConfirmation.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/DelimitedDialect.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/formats/ColumnEvidence.h"
#include "engine/formats/json/JsonLoading.h"

namespace {

using Evidence = std::vector<ColumnEvidence>;

// One past the last column whose type a further cell could still change.
std::size_t watchedColumnEnd(const Evidence& evidence) {
    std::size_t end = evidence.size();
    while (end > 0 && evidence[end - 1].settled()) --end;
    return end;
}

// Calls visit(column, text) for the fields of a row without quotes, up to column `columnEnd`,
// finding delimiters 64 bytes at a time. Returns false, having visited some fields or none, when
// a quote stands in the row: its fields then need the dialect's rules. Reads up to 63 bytes past
// `end`, which the buffer's padding allows.
template <class Visit>
bool forEachPlainField(const char* data, std::size_t start, std::size_t end, char delimiter, std::size_t columnEnd,
                       Visit&& visit) {
#if defined(__SSE2__)
    const __m128i delimiters = _mm_set1_epi8(delimiter);
    const __m128i quotes = _mm_set1_epi8(DelimitedDialect::kQuote);
    std::size_t fieldStart = start;
    std::size_t column = 0;
    for (std::size_t block = start; block < end; block += 64) {
        std::uint64_t delimiterBits = 0, quoteBits = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + block + 16 * part));
            delimiterBits |=
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delimiters))))
                << (16 * part);
            quoteBits |=
                static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quotes))))
                << (16 * part);
        }
        if (end - block < 64) {
            const std::uint64_t inside = (std::uint64_t{1} << (end - block)) - 1;
            delimiterBits &= inside;
            quoteBits &= inside;
        }
        if (quoteBits) return false;
        for (; delimiterBits; delimiterBits &= delimiterBits - 1) {
            const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(delimiterBits));
            visit(column, std::string_view(data + fieldStart, at - fieldStart));
            if (++column >= columnEnd) return true;
            fieldStart = at + 1;
        }
    }
    visit(column, std::string_view(data + fieldStart, end - fieldStart));
    return true;
#else
    (void)data, (void)start, (void)end, (void)delimiter, (void)columnEnd, (void)visit;
    return false;
#endif
}

// Delimited rows: fields straight from the bytes. The tests look at ASCII bytes only, so a cell's
// raw bytes give the verdict its repaired text would.
void observeDelimitedRows(std::string_view data, std::uint8_t delimiter, const RowOffsets& offsets,
                          const RowLengths& lengths, std::size_t begin, std::size_t end, Evidence& evidence) {
    const std::size_t watchedEnd = watchedColumnEnd(evidence);
    const char separator = static_cast<char>(delimiter);
    std::string unescaped;
    for (std::size_t row = begin; row < end; ++row) {
        const std::uint64_t start = offsets[row];
        const std::uint64_t stop = start + lengths[row];
        if (stop > data.size()) continue;
        auto observe = [&](std::size_t column, std::string_view text) {
            if (!evidence[column].settled()) evidence[column].observeQuickly(text);
        };
        // A quote sends the row to the dialect's rules; seeing a cell twice changes nothing.
        if (forEachPlainField(data.data(), start, stop, separator, watchedEnd, observe)) continue;
        std::size_t column = 0;
        DelimitedDialect::forEachField(data.data(), start, stop, separator, DelimitedDialect::PaddedSearch{},
                                       [&](const DelimitedDialect::RawField& field) {
                                           ColumnEvidence& seen = evidence[column];
                                           if (!seen.settled()) {
                                               seen.observeQuickly(DelimitedDialect::text(field, unescaped));
                                           }
                                           return ++column >= watchedEnd;
                                       });
    }
}

// JSON rows: decoded as the dataset decodes them, into cells reused from row to row.
void observeJsonRows(std::string_view data, const std::vector<std::string>& headers, const RowOffsets& offsets,
                     const RowLengths& lengths, std::size_t begin, std::size_t end, Evidence& evidence) {
    const std::size_t watchedEnd = watchedColumnEnd(evidence);
    std::vector<std::string> cells;
    for (std::size_t row = begin; row < end; ++row) {
        const auto start = static_cast<std::int64_t>(offsets[row]);
        TabularEngine::parseJSONLRowInto(data, start, start + static_cast<std::int64_t>(lengths[row]), headers, cells);
        for (std::size_t column = 0; column < watchedEnd; ++column) {
            if (!evidence[column].settled()) evidence[column].observeQuickly(cells[column]);
        }
    }
}

}  // namespace

namespace TabularEngine {

std::vector<ColumnType> confirmedColumnTypes(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                             const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                             const RowLengths& rowLengths) {
    if (headers.empty()) return {};
    if (rowOffsets.empty()) return std::vector<ColumnType>(headers.size(), ColumnType::string);

    Evidence evidence = sampledColumnEvidence(data, format, delimiter, headers, rowOffsets, rowLengths);
    // The sample saw every row of a small file, and settled columns stay as they are.
    const bool sampledEveryRow = rowOffsets.size() <= 200;
    if (!sampledEveryRow && watchedColumnEnd(evidence) > 0) {
        const bool isJSON = format == TabularFormat::jsonl || format == TabularFormat::json;
        const std::vector<Evidence> parts =
            ParallelRanges::map<Evidence>(rowOffsets.size(), [&](std::size_t begin, std::size_t end) {
                Evidence part = evidence;
                if (isJSON) {
                    observeJsonRows(data, headers, rowOffsets, rowLengths, begin, end, part);
                } else {
                    observeDelimitedRows(data, delimiter, rowOffsets, rowLengths, begin, end, part);
                }
                return part;
            });
        for (const Evidence& part : parts) {
            for (std::size_t column = 0; column < evidence.size(); ++column) evidence[column].merge(part[column]);
        }
    }

    std::vector<ColumnType> types;
    types.reserve(evidence.size());
    for (const ColumnEvidence& column : evidence) types.push_back(column.decide());
    return types;
}

}  // namespace TabularEngine
