// extractColumnValues: one column's texts for a list of rows, as owned strings.
// Sorting and statistics use the same reading loop (forEachColumnText) without the copies.
#include "engine/operations/ColumnExtraction.h"

#include "engine/operations/ColumnTextScanner.h"

std::vector<std::string> extractColumnValues(const TabularDataset& dataset, std::int64_t column,
                                             std::span<const std::int64_t> rowIndices) {
    std::vector<std::string> values;
    values.reserve(rowIndices.size());
    forEachColumnText(dataset, column, rowIndices, [&](std::string_view text, bool) { values.emplace_back(text); });
    return values;
}
