// Placeholders for the dataset operations (filter, sort, statistics, row formatting). Each returns the neutral
// result so that callers build and run; the real implementations replace this file.
#include "engine/TabularDataset.h"
#include "engine/TabularEngine.h"

// Every row index in ascending order, 0 to rowCount() - 1; the arguments have no effect.
RowIndices TabularDataset::filterRowIndices(std::string_view, bool, bool) const {
    RowIndices all(static_cast<std::size_t>(rowCount()));
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::int64_t>(i);
    return all;
}

// Copies `from` in its given order, whatever the column and direction.
RowIndices TabularDataset::sortedRowIndices(std::span<const std::int64_t> from, std::int64_t, bool) const {
    return RowIndices(from.begin(), from.end());
}

// The result runs parallel to `rowIndices`: entry i is the cell of row rowIndices[i], so repeated
// rows give repeated values and an empty span gives an empty vector.
std::vector<std::string> TabularDataset::extractColumnValues(std::int64_t column,
                                                             std::span<const std::int64_t> rowIndices) const {
    std::vector<std::string> values;
    values.reserve(rowIndices.size());
    for (std::int64_t index : rowIndices) values.push_back(cell(index, column));
    return values;
}

// Fills in the name and type only; the other fields keep their ColumnStats defaults and the row
// subset is not consulted.
ColumnStats TabularDataset::computeColumnStats(std::int64_t column, std::optional<std::span<const std::int64_t>>) const {
    ColumnStats stats;
    if (column >= 0 && column < columnCount()) {
        stats.columnName = headers[static_cast<std::size_t>(column)];
        stats.detectedType = columnTypes[static_cast<std::size_t>(column)];
    } else {
        // `column` counts from 0 and the label from 1, so an out-of-range column 5 is named Column
        // 6.
        stats.columnName = "Column " + std::to_string(column + 1);
    }
    return stats;
}

std::string TabularDataset::escapeCSVField(std::string_view field) { return std::string(field); }
std::string TabularDataset::formatRowAsCSV(std::int64_t) const { return {}; }
std::string TabularDataset::formatRowAsMarkdown(std::int64_t) const { return {}; }
std::string TabularDataset::formatRowAsJSON(std::int64_t) const { return "{}"; }


