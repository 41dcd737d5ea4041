// filterRowIndices: the search over all rows. Every path tests the cells TabularDataset::row
// gives, one at a time, so a match never spans two cells and never sees delimiters, quotes, JSON
// key names or escapes:
//  - an ASCII needle: PlainSearchPrefilter first scans each row's stored bytes, which settle most
//    rows; the rest are tested cell by cell with AsciiNeedleMatcher, which folds 'A'–'Z' only.
//    Rows that cannot match are never decoded;
//  - a regular expression is matched against each cell as UTF-8 through a UText, so no cell is
//    converted to UTF-16;
//  - a needle with other characters is compared with each cell after full lower-casing (unless
//    case-sensitive) and NFC on both sides, so canonically equivalent spellings match.
// Cells come from RowCellScanner: read from the raw bytes for delimited rows, decoded into reused
// texts for JSON rows, without filling the row cache.
#include "engine/operations/RowFiltering.h"

#include <algorithm>
#include <numeric>

#include "engine/operations/AsciiNeedleMatcher.h"
#include "engine/operations/CellRegexMatcher.h"
#include "engine/operations/PlainSearchPrefilter.h"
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
template <typename CheckRow, typename CellMatches>
RowIndices filterRows(const TabularDataset& dataset, std::size_t reserve, CheckRow&& checkRow,
                      CellMatches&& cellMatches) {
    RowIndices result;
    const std::int64_t rowCount = dataset.rowCount();
    result.reserve(std::min<std::size_t>(static_cast<std::size_t>(rowCount), reserve));
    RowCellScanner cells(dataset);
    for (std::int64_t index = 0; index < rowCount; ++index) {
        const Verdict verdict = checkRow(index);
        if (verdict == Verdict::match || (verdict == Verdict::cellsDecide && cells.anyCell(index, cellMatches))) {
            result.push_back(index);
        }
    }
    return result;
}

constexpr auto kReadEveryRow = [](std::int64_t) { return Verdict::cellsDecide; };

RowIndices filterByAsciiNeedle(const TabularDataset& dataset, std::string_view needle, bool caseSensitive) {
    const PlainSearchPrefilter prefilter(dataset, needle, !caseSensitive);
    const AsciiNeedleMatcher matcher(needle, !caseSensitive);
    return filterRows(
        dataset, kPlainReserve, [&](std::int64_t index) { return prefilter.check(index); },
        [&](std::string_view cell) { return matcher.occursInText(cell); });
}

RowIndices filterByRegex(const TabularDataset& dataset, std::string_view pattern, bool caseSensitive) {
    CellRegexMatcher matcher(pattern, caseSensitive, dataset.data.view());
    if (!matcher.valid()) return {};  // an invalid pattern selects nothing
    return filterRows(dataset, kRegexReserve, kReadEveryRow, [&](std::string_view cell) { return matcher.matches(cell); });
}

RowIndices filterByUnicodeNeedle(const TabularDataset& dataset, std::string_view needle, bool caseSensitive) {
    std::string needleBuffer;
    const std::string nfcNeedle(TextOrder::nfcForm(needle, needleBuffer));
    const bool needleIsAscii = TextOrder::isAscii(nfcNeedle);
    UnicodeLowercaser lowercaser;
    std::string cellBuffer;
    auto cellMatches = [&](std::string_view cell) {
        if (!needleIsAscii && TextOrder::isAscii(cell)) return false;
        const std::string_view folded = caseSensitive ? cell : lowercaser.lower(cell);
        return TextOrder::nfcForm(folded, cellBuffer).find(nfcNeedle) != std::string_view::npos;
    };
    return filterRows(dataset, kPlainReserve, kReadEveryRow, cellMatches);
}
}  // namespace

RowIndices filterRowIndices(const TabularDataset& dataset, std::string_view query, bool isRegex, bool caseSensitive) {
    if (query.empty()) {
        RowIndices all(static_cast<std::size_t>(dataset.rowCount()));
        std::iota(all.begin(), all.end(), std::int64_t{0});
        return all;
    }
    const std::string text = Utf8::repaired(query);  // ICU needs well-formed UTF-8
    if (isRegex) return filterByRegex(dataset, text, caseSensitive);

    UnicodeLowercaser lowercaser;
    const std::string needle(caseSensitive ? std::string_view(text) : lowercaser.lower(text));
    if (TextOrder::isAscii(needle)) return filterByAsciiNeedle(dataset, needle, caseSensitive);
    return filterByUnicodeNeedle(dataset, needle, caseSensitive);
}
