// DelimitedRowPass: ranges of rows on every core, merged in range order. A row without quotes is
// read 64 bytes at a time: its delimiter bits give the fields (one more than the delimiters) and
// the cells handed to the type tests; a short cell's numeric tests are one 16-byte compare
// (ColumnEvidence::observePadded). A row with a quote walks its fields through the dialect.
#include "engine/formats/delimited/DelimitedRowPass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/core/DelimitedDialect.h"
#include "engine/core/parallel/ParallelRanges.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Evidence = std::vector<ColumnEvidence>;

// What a further cell of a column can still do to its type, and so which test decides whether a
// cell changes nothing: most cells of a column pass the one test its type stands on.
enum class Watch : std::uint8_t {
    nothing,          // the column is settled
    identifiersOnly,  // every test but the identifier's has failed: only such a value counts
    integers,         // integers so far: an integer that is no identifier changes nothing
    decimals,         // decimals so far: likewise a decimal
    dates,            // dates so far: a date-like text (never an identifier) changes nothing
    booleans,         // booleans so far: a boolean word changes nothing
    everything,       // several tests stand, or no value has been seen: every cell is observed
};

Watch watchOf(const ColumnEvidence& evidence) {
    if (evidence.settled()) return Watch::nothing;
    if (evidence.onlyIdentifiersMatter()) return Watch::identifiersOnly;
    if (!evidence.hasValue) return Watch::everything;
    const int standing = evidence.allDecimal + evidence.allBoolean + evidence.allDate;
    if (standing != 1) return Watch::everything;  // an integer column is a decimal one as well
    if (evidence.allDecimal) return evidence.allInteger ? Watch::integers : Watch::decimals;
    return evidence.allDate ? Watch::dates : Watch::booleans;
}

// One past the last column whose type a further cell could still change.
std::size_t watchedColumnEnd(const Evidence& evidence) {
    std::size_t end = evidence.size();
    while (end > 0 && evidence[end - 1].settled()) --end;
    return end;
}

std::size_t countLineEnds(const char* begin, std::size_t length) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < length; ++at) count += begin[at] == '\n' || begin[at] == '\r';
    return count;
}

// True when the text ends inside a quoted field of its last row.
bool endsInsideQuotes(std::string_view data, std::size_t start, std::size_t length, char delimiter) {
    DelimitedDialect::LineScanner scanner(delimiter);
    for (const char byte : data.substr(start, length)) scanner.next(byte);
    return scanner.insideQuotes();
}

// A word's bytes as a little-endian number, as RangeReader::isPaddedBooleanWord reads them.
constexpr std::uint64_t littleEndian(std::string_view word) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < word.size(); ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(word[i])) << (8 * i);
    return value;
}
constexpr std::uint64_t kNo = littleEndian("no"), kYes = littleEndian("yes"), kTrue = littleEndian("true"),
                        kFalse = littleEndian("false");

struct RangeFacts {
    std::vector<std::int64_t> irregularRows;
    IrregularRowScan flags;  // its rows are left empty
    Evidence evidence;
};

// Reads the rows of one range, in order.
class RangeReader {
public:
    RangeReader(const char* data, char delimiter, std::size_t headerFields, Evidence evidence)
        : data_(data), delimiter_(delimiter), headerFields_(headerFields), watchedEnd_(watchedColumnEnd(evidence)) {
        facts_.evidence = std::move(evidence);
        watch_.reserve(watchedEnd_);
        for (std::size_t column = 0; column < watchedEnd_; ++column) watch_.push_back(watchOf(facts_.evidence[column]));
    }

    void readRow(std::size_t row, std::size_t start, std::size_t stop) {
        std::size_t fields = readPlainRow(start, stop);
        bool longQuote = false;
        if (fields == 0) {
            facts_.flags.quoteBytes = true;
            fields = readQuotedRow(start, stop);
            const std::size_t lineEnds = countLineEnds(data_ + start, stop - start);
            if (lineEnds > 0) facts_.flags.quotedLineBreaks = true;
            longQuote = lineEnds > IrregularRows::kLongestQuotedLines;
        }
        if (fields != headerFields_ || longQuote) facts_.irregularRows.push_back(static_cast<std::int64_t>(row));
    }

    RangeFacts take() { return std::move(facts_); }

private:
    // A cell with 16 readable bytes from its start (a plain field in the padded buffer). Most cells
    // pass their column's test inline; the rest are observed out of line.
    [[gnu::always_inline]] void observePlain(const Watch* watches, std::size_t column, const char* text,
                                             std::size_t size) {
        const Watch watch = watches[column];
        if (watch == Watch::nothing || size == 0) return;
        if (!changesNothing(watch, text, size)) observeAndWatch(column, text, size);
    }

    [[gnu::always_inline]] static bool changesNothing(Watch watch, const char* text, std::size_t size) {
        switch (watch) {
            case Watch::nothing: return true;
            case Watch::identifiersOnly:
                // Only a text of 16 bytes or more, or one starting with '0' and then no '.', can be one.
                return size < 16 && (text[0] != '0' || size < 2 || text[1] == '.');
            case Watch::integers: {
                if (size > 16) return false;
                const ColumnEvidence::NumericVerdict verdict = ColumnEvidence::numericVerdictOfShortText(text, size);
                return verdict.integer && !verdict.identifier;
            }
            case Watch::decimals: {
                if (size > 16) return false;
                const ColumnEvidence::NumericVerdict verdict = ColumnEvidence::numericVerdictOfShortText(text, size);
                return verdict.decimal && !verdict.identifier;
            }
            case Watch::dates: return TabularEngine::isISODateLike(std::string_view(text, size));
            case Watch::booleans: return isPaddedBooleanWord(text, size);
            case Watch::everything: return false;
        }
        return false;
    }

    // ColumnEvidence::isBooleanWord for a text with 8 readable bytes from its start: its bytes with
    // the case bit set (which maps only 'A'-'Z' onto the lower-case letters) against the four words.
    static bool isPaddedBooleanWord(const char* text, std::size_t size) {
        if (size < 2 || size > 5) return false;
        std::uint64_t bytes;
        std::memcpy(&bytes, text, 8);
        if constexpr (std::endian::native != std::endian::little) bytes = __builtin_bswap64(bytes);
        bytes = (bytes | 0x2020202020ULL) & ((std::uint64_t{1} << (8 * size)) - 1);
        switch (size) {
            case 2: return bytes == kNo;
            case 3: return bytes == kYes;
            case 4: return bytes == kTrue;
            default: return bytes == kFalse;
        }
    }

    [[gnu::noinline]] void observeAndWatch(std::size_t column, const char* text, std::size_t size) {
        ColumnEvidence& evidence = facts_.evidence[column];
        evidence.observePadded(std::string_view(text, size));
        watch_[column] = watchOf(evidence);
    }

    // The field count of a row without quotes, its watched cells observed; 0 when a quote stands
    // in the row (its cells seen so far may have been observed: seeing them again changes nothing).
    // Reads up to 63 bytes past `stop`, which the buffer's padding allows.
    std::size_t readPlainRow(std::size_t start, std::size_t stop) {
        // Locals, so that the calls out of line do not make the compiler load them again.
        const char* const data = data_;
        const Watch* const watches = watch_.data();
        const std::size_t watchedEnd = watchedEnd_;
        std::size_t column = 0;
        std::size_t fieldStart = start;
#if defined(__SSE2__)
        const __m128i delimiters = _mm_set1_epi8(delimiter_);
        const __m128i quotes = _mm_set1_epi8(DelimitedDialect::kQuote);
        for (std::size_t block = start; block < stop; block += 64) {
            std::uint64_t delimiterBits = 0, quoteBits = 0;
            for (int part = 0; part < 4; ++part) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + block + 16 * part));
                delimiterBits |= static_cast<std::uint64_t>(
                                     static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, delimiters))))
                                 << (16 * part);
                quoteBits |=
                    static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quotes))))
                    << (16 * part);
            }
            if (stop - block < 64) {
                const std::uint64_t inside = (std::uint64_t{1} << (stop - block)) - 1;
                delimiterBits &= inside;
                quoteBits &= inside;
            }
            if (quoteBits) return 0;
            for (; delimiterBits; delimiterBits &= delimiterBits - 1) {
                const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(delimiterBits));
                if (column < watchedEnd) observePlain(watches, column, data + fieldStart, at - fieldStart);
                ++column;
                fieldStart = at + 1;
            }
        }
#else
        for (std::size_t at = start; at < stop; ++at) {
            if (data[at] == DelimitedDialect::kQuote) return 0;
            if (data[at] != delimiter_) continue;
            if (column < watchedEnd) observePlain(watches, column, data + fieldStart, at - fieldStart);
            ++column;
            fieldStart = at + 1;
        }
#endif
        if (column < watchedEnd) observePlain(watches, column, data + fieldStart, stop - fieldStart);
        return column + 1;
    }

    // The field count of a row with quotes, by the dialect's rules, its watched cells observed.
    std::size_t readQuotedRow(std::size_t start, std::size_t stop) {
        std::size_t fields = 0;
        DelimitedDialect::forEachField(data_, start, stop, delimiter_, DelimitedDialect::PaddedSearch{},
                                       [&](const DelimitedDialect::RawField& field) {
                                           if (fields < watchedEnd_ && watch_[fields] != Watch::nothing) {
                                               ColumnEvidence& evidence = facts_.evidence[fields];
                                               evidence.observeQuickly(DelimitedDialect::text(field, unescaped_));
                                               watch_[fields] = watchOf(evidence);
                                           }
                                           ++fields;
                                           return false;
                                       });
        return std::max<std::size_t>(fields, 1);
    }

    const char* data_;
    char delimiter_;
    std::size_t headerFields_;
    std::size_t watchedEnd_;
    std::vector<Watch> watch_;  // per watched column
    std::string unescaped_;     // a quoted cell with doubled quotes, unescaped
    RangeFacts facts_;
};

}  // namespace

namespace DelimitedRowPass {

DelimitedRowFacts runRows(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths,
                          std::size_t begin, std::size_t end, char delimiter, std::size_t headerFields,
                          std::vector<ColumnEvidence> evidence) {
    const std::size_t rowCount = end > begin ? end - begin : 0;
    std::vector<RangeFacts> ranges = ParallelRanges::map<RangeFacts>(rowCount, [&](std::size_t from, std::size_t to) {
        RangeReader reader(data.data(), delimiter, headerFields, evidence);
        for (std::size_t row = begin + from; row < begin + to; ++row) {
            const std::size_t start = std::min<std::size_t>(offsets[row], data.size());
            const std::size_t stop = std::min<std::size_t>(start + lengths[row], data.size());
            reader.readRow(row, start, stop);
        }
        return reader.take();
    });

    DelimitedRowFacts facts;
    auto rows = std::make_shared<std::vector<std::int64_t>>();
    for (RangeFacts& range : ranges) {
        rows->insert(rows->end(), range.irregularRows.begin(), range.irregularRows.end());
        facts.shapes.addFlagsOf(range.flags);
        for (std::size_t column = 0; column < evidence.size(); ++column) evidence[column].merge(range.evidence[column]);
    }
    facts.shapes.rows = std::move(rows);
    facts.evidence = std::move(evidence);
    return facts;
}

void markUnclosedLastRow(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
                         IrregularRowScan& shapes) {
    if (offsets.empty()) return;
    const std::size_t last = offsets.size() - 1;
    const bool lastIrregular =
        shapes.rows && !shapes.rows->empty() && shapes.rows->back() == static_cast<std::int64_t>(last);
    if (lastIrregular || !endsInsideQuotes(data, offsets[last], lengths[last], delimiter)) return;
    auto rows = shapes.rows ? std::make_shared<std::vector<std::int64_t>>(*shapes.rows)
                            : std::make_shared<std::vector<std::int64_t>>();
    rows->push_back(static_cast<std::int64_t>(last));
    shapes.rows = std::move(rows);
}

DelimitedRowFacts run(std::string_view data, const RowOffsets& offsets, const RowLengths& lengths, char delimiter,
                      std::size_t headerFields, std::vector<ColumnEvidence> evidence) {
    DelimitedRowFacts facts =
        runRows(data, offsets, lengths, 0, offsets.size(), delimiter, headerFields, std::move(evidence));
    markUnclosedLastRow(data, offsets, lengths, delimiter, facts.shapes);
    return facts;
}

void append(DelimitedRowFacts& into, const DelimitedRowFacts& later) {
    auto rows = std::make_shared<std::vector<std::int64_t>>();
    if (into.shapes.rows) *rows = *into.shapes.rows;
    if (later.shapes.rows) rows->insert(rows->end(), later.shapes.rows->begin(), later.shapes.rows->end());
    into.shapes.rows = std::move(rows);
    into.shapes.addFlagsOf(later.shapes);
    if (into.evidence.size() < later.evidence.size()) into.evidence.resize(later.evidence.size());
    for (std::size_t column = 0; column < later.evidence.size(); ++column)
        into.evidence[column].merge(later.evidence[column]);
}

}  // namespace DelimitedRowPass
