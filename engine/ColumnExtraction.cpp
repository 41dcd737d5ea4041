// TabularDataset::extractColumnValues: one column's texts for a list of rows, as owned strings.
// Sorting and statistics use the same reading loop (forEachColumnText) without the copies.
#include "engine/ColumnTextScanner.h"
#include "engine/TabularDataset.h"

std::vector<std::string> TabularDataset::extractColumnValues(std::int64_t column,
                                                             std::span<const std::int64_t> rowIndices) const {
    std::vector<std::string> values;
    values.reserve(rowIndices.size());
    forEachColumnText(*this, column, rowIndices, [&](std::string_view text, bool) { values.emplace_back(text); });
    return values;
}
