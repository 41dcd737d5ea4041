// Shared checks of the fuzz targets: everything a viewer reads from a loaded dataset, with the
// readers that cut cells straight from the bytes compared against TabularDataset::row, which they must match.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <numeric>
#include <string_view>

#include "analysis/RowFieldReader.h"
#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnExtraction.h"
#include "engine/operations/ColumnStatistics.h"
#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"

namespace fuzzing {

// Stops the run with a report when a reader disagrees with TabularDataset::row.
inline void expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "mismatch: %s\n", what);
    std::abort();
}

// Rows read, columns extracted, filtered, sorted and profiled, readers cross-checked.
inline void exerciseDataset(const TabularDataset& dataset) {
    const std::int64_t rowCount = dataset.rowCount();
    RowIndices all(static_cast<std::size_t>(rowCount));
    std::iota(all.begin(), all.end(), std::int64_t{0});

    // The first rows are decoded once and compared cell by cell; the operations see every row.
    std::vector<RowCellsPtr> decoded;
    for (std::int64_t index = 0; index < std::min<std::int64_t>(rowCount, 4096); ++index) {
        decoded.push_back(dataset.row(index));
    }
    const auto checked = static_cast<std::int64_t>(decoded.size());

    RowFieldReader fieldReader(dataset);
    for (std::int64_t index = 0; index < checked; ++index) {
        const RowCellsPtr& cells = decoded[static_cast<std::size_t>(index)];
        const auto fields = fieldReader.read(index);
        expect(fields.size() <= cells->size(), "RowFieldReader returned more fields than TabularDataset::row");
        for (std::size_t k = 0; k < fields.size(); ++k) {
            expect(fields[k] == (*cells)[k], "RowFieldReader field differs from TabularDataset::row");
        }
    }
    const std::int64_t columns = std::min<std::int64_t>(dataset.columnCount(), 4);
    for (std::int64_t column = -1; column <= columns; ++column) {
        const std::vector<std::string> values = extractColumnValues(dataset, column, all);
        const bool inHeaders = column >= 0 && column < dataset.columnCount();
        for (std::int64_t index = 0; index < checked; ++index) {
            // Fields past the headers are kept by TabularDataset::row but belong to no column.
            const RowCellsPtr& cells = decoded[static_cast<std::size_t>(index)];
            const std::string_view expected = inHeaders && static_cast<std::size_t>(column) < cells->size()
                                                  ? std::string_view((*cells)[static_cast<std::size_t>(column)])
                                                  : std::string_view();
            expect(values[static_cast<std::size_t>(index)] == expected,
                   "column value differs from TabularDataset::row");
        }
        computeColumnStats(dataset, column);
        const RowIndices sorted = sortedRowIndices(dataset, all, column, column % 2 == 0);
        expect(sorted.size() == all.size(), "sort lost rows");
    }
    filterRowIndices(dataset, "a", false, false);
    filterRowIndices(dataset, "1", false, true);
    filterRowIndices(dataset, "^[a-z]+\\d*$", true, false);
}

// Builds a dataset with `build` and exercises it. A load error is a valid outcome; only a crash,
// a sanitizer report or a reader mismatch is a finding.
template <typename Build>
void exerciseBuilt(Build&& build) {
    try {
        fuzzing::exerciseDataset(*build());
    } catch (const std::exception&) {}
}

}  // namespace fuzzing
