// The empty-column scan: per range a flag per column set by the first text seen, merged by OR.
#include "engine/operations/EmptyColumns.h"

#include <algorithm>

#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/RowCellScanner.h"

// Scans ranges of rows into flags of their own, so no range writes to another's, and combines them
// afterwards. A row with too few cells leaves its missing columns unmarked.
std::vector<bool> emptyColumns(const TabularDataset& dataset) {
    const auto columns = static_cast<std::size_t>(dataset.columnCount());
    const auto parts = ParallelRanges::map<std::vector<char>>(
        static_cast<std::size_t>(dataset.rowCount()), [&](std::size_t begin, std::size_t end) {
            std::vector<char> filled(columns, 0);
            std::size_t remaining = columns;
            RowCellScanner cells(dataset);
            for (std::size_t row = begin; row < end && remaining > 0; ++row) {
                std::size_t column = 0;
                cells.anyCell(static_cast<std::int64_t>(row), [&](std::string_view cell) {
                    // Testing the flag first counts a column down once: with 3 columns, texts in
                    // column 0 of two rows take remaining from 3 to 2, not to 1, which would end
                    // the scan too early.
                    if (column < columns && !cell.empty() && !filled[column]) {
                        filled[column] = 1;
                        --remaining;
                    }
                    return ++column >= columns;  // extra fields are no column
                });
            }
            return filled;
        });
    // Starting from true, a column stays empty unless some range found text in it.
    std::vector<bool> empty(columns, true);
    for (const auto& filled : parts)
        for (std::size_t column = 0; column < columns; ++column)
            if (filled[column]) empty[column] = false;
    // Comes after the scan, so a change during the reading is covered too.
    dataset.checkFileUnchanged();
    return empty;
}
