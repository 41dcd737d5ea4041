// filterRowIndices: the search over all rows. Every path tests the cells TabularDataset::row
// gives, one at a time, so a match never spans two cells and never sees delimiters, quotes, JSON
// key names or escapes:
//  - an ASCII needle: PlainSearchPrefilter first scans each row's stored bytes, which settle most
//    rows; the rest are tested cell by cell with AsciiNeedleMatcher, which folds 'A'–'Z' only.
//    Rows that cannot match are never decoded;
//  - a regular expression is matched against each cell as UTF-8 through a UText, so no cell is
//    converted to UTF-16. When the pattern holds a required ASCII literal, PlainSearchPrefilter
//    first rules out the rows whose bytes cannot hold it in a cell;
//  - a needle with other characters is compared with each cell after full lower-casing (unless
//    case-sensitive) and NFC on both sides, so canonically equivalent spellings match.
// Cells come from RowCellScanner: read from the raw bytes for delimited rows, decoded into reused
// texts for JSON rows, without filling the row cache.
//
// Every path runs over ranges of rows on all cores (ParallelRanges), each range with its own
// scanner and matchers; the ranges' hits are joined in range order, so the result is the same
// ascending list one pass would give.
#include "engine/operations/RowFiltering.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "engine/operations/AsciiNeedleMatcher.h"
#include "engine/operations/CellRegexMatcher.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/PlainSearchPrefilter.h"
#include "engine/operations/RegexRequiredLiteral.h"
#include "engine/operations/RowCellScanner.h"
#include "engine/core/TextOrder.h"
#include "engine/core/UnicodeLowercaser.h"
#include "engine/core/Utf8.h"

namespace {
constexpr std::size_t kPlainReserve = 2048;  // result room reserved before a plain search
constexpr std::size_t kRegexReserve = 1024;  // result room reserved before a regular-expression search

using Verdict = PlainSearchPrefilter::Verdict;

// The rows, in ascending order, for which `checkRow` says match, or says cellsDecide and
// `cellMatches` holds for one of the row's cells; testing a row stops at its first matching cell.
// `makeRange()` gives the (checkRow, cellMatches) pair one range of rows uses on its own thread.
// Only the rows listed in `within` (ascending) are tested when it is given.
template <typename MakeRange>
RowIndices filterRows(const TabularDataset& dataset, std::size_t reserve, MakeRange&& makeRange,
                      std::optional<std::span<const std::int64_t>> within) {
    const std::int64_t rowCount = dataset.rowCount();
    const std::size_t count = within ? within->size() : static_cast<std::size_t>(rowCount);
    std::vector<RowIndices> parts = ParallelRanges::map<RowIndices>(count, [&](std::size_t begin, std::size_t end) {
        auto [checkRow, cellMatches] = makeRange();
        RowIndices hits;
        hits.reserve(std::min(end - begin, reserve));
        RowCellScanner cells(dataset);
        for (std::size_t position = begin; position < end; ++position) {
            const std::int64_t index = within ? (*within)[position] : static_cast<std::int64_t>(position);
            if (index < 0 || index >= rowCount) continue;
            const Verdict verdict = checkRow(index);
            if (verdict == Verdict::match || (verdict == Verdict::cellsDecide && cells.anyCell(index, cellMatches))) {
                hits.push_back(index);
            }
            if (position - begin + 1 == kMatchRateSample) reserveAtMatchRate(hits, kMatchRateSample, end - begin);
        }
        return hits;
    });
    return joinedRowParts(std::move(parts));
}

using Within = std::optional<std::span<const std::int64_t>>;

constexpr auto kReadEveryRow = [](std::int64_t) { return Verdict::cellsDecide; };

RowIndices filterByAsciiNeedle(const TabularDataset& dataset, std::string_view needle, bool caseSensitive,
                               Within within) {
    const PlainSearchPrefilter prefilter(dataset, needle, !caseSensitive);
    const AsciiNeedleMatcher matcher(needle, !caseSensitive);
    return filterRows(
        dataset, kPlainReserve,
        [&] {
            return std::pair([&](std::int64_t index) { return prefilter.check(index); },
                             [&](std::string_view cell) { return matcher.occursInText(cell); });
        },
        within);
}

// True when some byte of `row` is not ASCII (16 at a time).
bool holdsNonAscii(std::string_view row) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(row.data());
    std::size_t i = 0;
    for (; i + 8 <= row.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ULL) return true;
    }
    for (; i < row.size(); ++i) {
        if (bytes[i] >= 0x80) return true;
    }
    return false;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return text;
}

// True when `text` (folded to lower case when `fold`) equals `literal` (lower case when `fold`).
bool sameAscii(std::string_view text, std::string_view literal, bool fold) {
    if (text.size() != literal.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (fold && c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != literal[i]) return false;
    }
    return true;
}

// What a pattern's literals rule out: rows whose bytes cannot hold its required literal in a
// cell, cells without it, and cells that do not begin or end with the literals it pins there.
// Case-insensitive matching folds some non-ASCII characters onto ASCII letters (the Kelvin sign
// onto 'k', 'ſ' onto 's', 'ß' onto "ss"), so when a literal holds a letter, rows and cells with
// a non-ASCII byte are left to the matcher. '$' also matches before a line terminator that ends
// the text, so a cell ending in one is left to the matcher too.
class RegexLiteralFilter {
public:
    RegexLiteralFilter(const TabularDataset& dataset, const std::string& literal, const AnchoredRegexLiterals& anchored,
                       bool caseSensitive)
        : dataset_(dataset), rows_(dataset, caseSensitive ? literal : lowerAscii(literal), !caseSensitive),
          cells_(caseSensitive ? literal : lowerAscii(literal), !caseSensitive),
          prefix_(caseSensitive ? anchored.prefix : lowerAscii(anchored.prefix)),
          suffix_(caseSensitive ? anchored.suffix : lowerAscii(anchored.suffix)), fold_(!caseSensitive),
          foldedLetters_(!caseSensitive && (std::any_of(literal.begin(), literal.end(), isLetter) ||
                                            std::any_of(prefix_.begin(), prefix_.end(), isLetter) ||
                                            std::any_of(suffix_.begin(), suffix_.end(), isLetter))) {}

    Verdict checkRow(std::int64_t index) const {
        if (rows_.check(index) != Verdict::noMatch) return Verdict::cellsDecide;
        return foldedLetters_ && holdsNonAscii(dataset_.rawRowView(index)) ? Verdict::cellsDecide : Verdict::noMatch;
    }

    // False when `cell` cannot hold a match.
    bool cellMayMatch(std::string_view cell) const {
        const bool literalsHold = cells_.occursInText(cell) &&
                                  (prefix_.empty() || (cell.size() >= prefix_.size() &&
                                                       sameAscii(cell.substr(0, prefix_.size()), prefix_, fold_))) &&
                                  (suffix_.empty() || endsWithSuffix(cell));
        return literalsHold || (foldedLetters_ && holdsNonAscii(cell));
    }

private:
    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    bool endsWithSuffix(std::string_view cell) const {
        if (cell.empty()) return false;
        const auto last = static_cast<unsigned char>(cell.back());
        if (last == '\n' || last == '\r' || last == '\v' || last == '\f' || last >= 0x80)
            return true;  // the matcher decides
        return cell.size() >= suffix_.size() && sameAscii(cell.substr(cell.size() - suffix_.size()), suffix_, fold_);
    }

    const TabularDataset& dataset_;
    PlainSearchPrefilter rows_;  // the literal in a cell, as the plain search finds it
    AsciiNeedleMatcher cells_;   // the literal in one cell's text
    std::string prefix_;         // what a matching cell starts with, lower case when folding
    std::string suffix_;         // what a matching cell ends with, likewise
    bool fold_;                  // case-insensitive
    bool foldedLetters_;         // case-insensitive with a letter in a literal
};

// True when case-insensitive matching cannot change what `pattern` matches: it holds no letter,
// no non-ASCII character and no set (a range such as [0-z] takes in letters), so every
// character it names is one that no case folding reaches. ICU's case-insensitive matching is
// several times slower, so such patterns are compiled case-sensitive. A backslash before a
// digit is a back reference (\1 matches what a group matched, whose case folding may differ) or
// an octal escape (\0101 is 'A'): such patterns keep ICU's case-insensitive matching.
bool isCaseless(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || c == '[' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
        if (c == '\\' && i + 1 < pattern.size()) {
            const char escaped = pattern[i + 1];
            if (escaped >= '0' && escaped <= '9') return false;
            if (escaped == '\\') ++i;  // a literal backslash: what follows it is not escaped
        }
    }
    return true;
}

RowIndices filterByRegex(const TabularDataset& dataset, std::string_view pattern, bool caseSensitive, Within within) {
    caseSensitive = caseSensitive || isCaseless(pattern);
    if (!CellRegexMatcher(pattern, caseSensitive, {}).valid()) return {};  // an invalid pattern selects nothing
    const std::string literal = requiredRegexLiteral(pattern);
    std::optional<RegexLiteralFilter> filter;
    if (!literal.empty()) filter.emplace(dataset, literal, anchoredRegexLiterals(pattern), caseSensitive);
    return filterRows(
        dataset, kRegexReserve,
        [&] {
            auto matcher = std::make_shared<CellRegexMatcher>(pattern, caseSensitive, dataset.data.view());
            return std::pair(
                [&](std::int64_t index) { return filter ? filter->checkRow(index) : Verdict::cellsDecide; },
                [&, matcher](std::string_view cell) {
                    return (!filter || filter->cellMayMatch(cell)) && matcher->matches(cell);
                });
        },
        within);
}

RowIndices filterByUnicodeNeedle(const TabularDataset& dataset, std::string_view needle, bool caseSensitive,
                                 Within within) {
    std::string needleBuffer;
    const std::string nfcNeedle(TextOrder::nfcForm(needle, needleBuffer));
    const bool needleIsAscii = TextOrder::isAscii(nfcNeedle);
    return filterRows(
        dataset, kPlainReserve,
        [&] {
            auto lowercaser = std::make_shared<UnicodeLowercaser>();
            auto cellBuffer = std::make_shared<std::string>();
            return std::pair(kReadEveryRow, [&, lowercaser, cellBuffer](std::string_view cell) {
                if (!needleIsAscii && TextOrder::isAscii(cell)) return false;
                const std::string_view folded = caseSensitive ? cell : lowercaser->lower(cell);
                return TextOrder::nfcForm(folded, *cellBuffer).find(nfcNeedle) != std::string_view::npos;
            });
        },
        within);
}
}  // namespace

namespace {
RowIndices filterSearch(const TabularDataset& dataset, std::string_view query, bool isRegex, bool caseSensitive,
                        Within within) {
    if (query.empty()) {
        if (within) return RowIndices(within->begin(), within->end());
        return allRowIndices(static_cast<std::size_t>(dataset.rowCount()));
    }
    const std::string text = Utf8::repaired(query);  // ICU needs well-formed UTF-8
    if (isRegex) return filterByRegex(dataset, text, caseSensitive, within);

    UnicodeLowercaser lowercaser;
    const std::string needle(caseSensitive ? std::string_view(text) : lowercaser.lower(text));
    if (TextOrder::isAscii(needle)) return filterByAsciiNeedle(dataset, needle, caseSensitive, within);
    return filterByUnicodeNeedle(dataset, needle, caseSensitive, within);
}
}  // namespace

RowIndices filterRowIndices(const TabularDataset& dataset, std::string_view query, bool isRegex, bool caseSensitive) {
    return filterSearch(dataset, query, isRegex, caseSensitive, std::nullopt);
}

RowIndices filterRowIndicesWithin(const TabularDataset& dataset, std::string_view query, bool isRegex,
                                  bool caseSensitive, std::span<const std::int64_t> within) {
    return filterSearch(dataset, query, isRegex, caseSensitive, within);
}

RowIndices joinedRowParts(std::vector<RowIndices>&& parts) {
    if (parts.size() == 1) return std::move(parts.front());
    std::size_t total = 0;
    for (const RowIndices& part : parts) total += part.size();
    RowIndices result;
    reserveRowIndices(result, total);
    for (const RowIndices& part : parts) result.insert(result.end(), part.begin(), part.end());
    return result;
}

void reserveAtMatchRate(RowIndices& hits, std::size_t read, std::size_t rangeSize) {
    if (read == 0 || hits.empty()) return;
    const double share = static_cast<double>(hits.size()) / static_cast<double>(read);
    const auto expected = static_cast<std::size_t>(share * static_cast<double>(rangeSize) * 1.0625) + 64;
    if (expected > hits.capacity()) reserveRowIndices(hits, std::min(expected, rangeSize));
}
