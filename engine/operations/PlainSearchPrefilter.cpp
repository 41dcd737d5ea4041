// The row prefilter of the plain search: the needle piece it looks for and the JSON spellings
// that keep a row in the running.
#include "engine/operations/PlainSearchPrefilter.h"

#include <cstring>
#include <string>

#include "engine/core/DelimitedDialect.h"

namespace {
bool isJson(const TabularDataset& dataset) {
    return dataset.format == TabularFormat::jsonl || dataset.format == TabularFormat::json;
}

// The longest run of `needle` without a quote byte; a lone quote when the needle is all quotes.
std::string longestQuoteFreePiece(std::string_view needle) {
    std::string_view longest;
    while (!needle.empty()) {
        const std::size_t quoteAt = std::min(needle.find(DelimitedDialect::kQuote), needle.size());
        if (quoteAt > longest.size()) longest = needle.substr(0, quoteAt);
        needle.remove_prefix(std::min(quoteAt + 1, needle.size()));
    }
    return longest.empty() ? std::string(1, DelimitedDialect::kQuote) : std::string(longest);
}

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

// True when `row` may hold a JSON number with a fraction or an exponent: such a number has a digit
// right before its '.', 'e' or 'E'.
bool holdsFractionOrExponent(std::string_view row) {
    for (std::size_t i = 1; i < row.size(); ++i) {
        const char byte = row[i];
        if ((byte == '.' || byte == 'e' || byte == 'E') && isDigit(row[i - 1])) return true;
    }
    return false;
}

// True when `row`, one JSON object, may hold a nested array or object.
bool holdsNestedValue(std::string_view row) {
    if (row.find('[') != std::string_view::npos) return true;
    const std::size_t outerBrace = row.find('{');
    return outerBrace != std::string_view::npos && row.find('{', outerBrace + 1) != std::string_view::npos;
}
}  // namespace

PlainSearchPrefilter::PlainSearchPrefilter(const TabularDataset& dataset, std::string_view needle, bool foldCase)
    : dataset_(dataset), piece_(isJson(dataset) ? std::string(needle) : longestQuoteFreePiece(needle), foldCase),
      json_(isJson(dataset)),
      quoteFreeRowsCanMatch_(
          needle.find_first_of(std::string{DelimitedDialect::kQuote, static_cast<char>(dataset.delimiter)}) ==
          std::string_view::npos),
      needleHasPunctuation_(needle.find_first_of("\"{}[],:\\") != std::string_view::npos),
      needleIsNumberText_(needle.find_first_not_of("0123456789+-.eE") == std::string_view::npos) {}

bool PlainSearchPrefilter::jsonSpellsCellsDifferently(std::string_view row) const {
    return row.find('\\') != std::string_view::npos || (needleHasPunctuation_ && holdsNestedValue(row)) ||
           (needleIsNumberText_ && holdsFractionOrExponent(row));
}

PlainSearchPrefilter::Verdict PlainSearchPrefilter::check(std::int64_t index) const {
    const std::uint64_t start = dataset_.rowOffsets[static_cast<std::size_t>(index)];
    const std::uint64_t end = start + dataset_.rowLengths[static_cast<std::size_t>(index)];
    if (end > dataset_.data.size()) return Verdict::noMatch;
    const std::string_view row(dataset_.data.data() + start, end - start);
    if (piece_.occursIn(row.data(), row.data() + row.size())) {
        if (json_ || row.find(DelimitedDialect::kQuote) != std::string_view::npos) return Verdict::cellsDecide;
        return quoteFreeRowsCanMatch_ ? Verdict::match : Verdict::noMatch;
    }
    return json_ && jsonSpellsCellsDifferently(row) ? Verdict::cellsDecide : Verdict::noMatch;
}
