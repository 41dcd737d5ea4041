// filterRowIndices: the search over all rows. Three paths:
//  - an ASCII needle is looked for in each row's stored bytes (delimiters and quotes included),
//    with ASCII folding, by AsciiNeedleMatcher: no decoding, no allocation per row;
//  - a regular expression is matched against each cell as UTF-8 through a UText, so no cell is
//    converted to UTF-16; a match never spans two cells;
//  - a needle with other characters is compared with each cell after full lower-casing (unless
//    case-sensitive) and NFC on both sides, so canonically equivalent spellings match.
// Delimited rows are read cell by cell from the raw bytes, giving exactly TabularDataset::row's cells
// (padding included) without filling the row cache; JSON rows go through TabularDataset::row.
#include "engine/operations/RowFiltering.h"

#include <algorithm>
#include <numeric>

#include "engine/operations/AsciiNeedleMatcher.h"
#include "engine/operations/CellRegexMatcher.h"
#include "engine/formats/DelimitedFieldReader.h"
#include "engine/core/TextOrder.h"
#include "engine/core/UnicodeLowercaser.h"
#include "engine/core/Utf8.h"

namespace {
constexpr std::size_t kPlainReserve = 2048;  // result room reserved before a plain search
constexpr std::size_t kRegexReserve = 1024;  // result room reserved before a regular-expression search

bool isDelimited(const TabularDataset& dataset) {
    return dataset.format == TabularFormat::csv || dataset.format == TabularFormat::tsv;
}

// The rows, in ascending order, for which `cellMatches` holds for at least one of the cells
// TabularDataset::row would give; testing a row stops at its first matching cell.
template <typename CellMatches>
RowIndices filterByCells(const TabularDataset& dataset, std::size_t reserve, CellMatches&& cellMatches) {
    RowIndices result;
    const std::int64_t rowCount = dataset.rowCount();
    result.reserve(std::min<std::size_t>(static_cast<std::size_t>(rowCount), reserve));
    if (isDelimited(dataset)) {
        DelimitedFieldReader reader(dataset.data.view(), dataset.delimiter);
        const std::uint64_t byteCount = dataset.data.size();
        for (std::int64_t index = 0; index < rowCount; ++index) {
            const std::uint64_t start = dataset.rowOffsets[static_cast<std::size_t>(index)];
            const std::uint64_t end =
                std::min<std::uint64_t>(start + dataset.rowLengths[static_cast<std::size_t>(index)], byteCount);
            if (reader.anyCell(std::min(start, end), end, dataset.columnCount(), cellMatches)) result.push_back(index);
        }
        return result;
    }
    for (std::int64_t index = 0; index < rowCount; ++index) {
        const RowCellsPtr cells = dataset.row(index);
        if (std::any_of(cells->begin(), cells->end(), [&](const std::string& cell) { return cellMatches(cell); })) {
            result.push_back(index);
        }
    }
    return result;
}

RowIndices filterByRawBytes(const TabularDataset& dataset, std::string_view needle, bool caseSensitive) {
    RowIndices result;
    const std::int64_t rowCount = dataset.rowCount();
    result.reserve(std::min<std::size_t>(static_cast<std::size_t>(rowCount), kPlainReserve));
    const AsciiNeedleMatcher matcher(needle, !caseSensitive);
    const char* bytes = dataset.data.data();
    const std::uint64_t byteCount = dataset.data.size();
    for (std::int64_t index = 0; index < rowCount; ++index) {
        const std::uint64_t start = dataset.rowOffsets[static_cast<std::size_t>(index)];
        const std::uint64_t end = start + dataset.rowLengths[static_cast<std::size_t>(index)];
        if (end > byteCount) continue;  // a range past the buffer never matches
        if (matcher.occursIn(bytes + start, bytes + end)) result.push_back(index);
    }
    return result;
}

RowIndices filterByRegex(const TabularDataset& dataset, std::string_view pattern, bool caseSensitive) {
    CellRegexMatcher matcher(pattern, caseSensitive, dataset.data.view());
    if (!matcher.valid()) return {};  // an invalid pattern selects nothing
    return filterByCells(dataset, kRegexReserve, [&](std::string_view cell) { return matcher.matches(cell); });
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
    return filterByCells(dataset, kPlainReserve, cellMatches);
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
    if (TextOrder::isAscii(needle)) return filterByRawBytes(dataset, needle, caseSensitive);
    return filterByUnicodeNeedle(dataset, needle, caseSensitive);
}
