// RowCellScanner: the cells of one row at a time, exactly as TabularDataset::row gives them, for the scans
// that test every cell of many rows (the search). Delimited rows are read field by field from the
// raw bytes; JSON rows are decoded into cell texts that keep their storage from row to row. Either
// way no row enters the row cache and nothing is allocated per row.
//
//     RowCellScanner cells(dataset);
//     bool hit = cells.anyCell(index, [&](std::string_view cell) { return cell == "x"; });
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/formats/delimited/DelimitedFieldReader.h"
#include "engine/core/TabularDataset.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/json/JsonLoading.h"

class RowCellScanner {
public:
    // `dataset` must outlive the scanner. One scanner serves one thread.
    explicit RowCellScanner(const TabularDataset& dataset) : dataset_(dataset) {
        if (dataset.format == TabularFormat::csv || dataset.format == TabularFormat::tsv) {
            fields_.emplace(dataset.data.view(), dataset.delimiter);
        }
    }

    // Calls cellMatches(text) for the cells of row `index` (0 ≤ index < rowCount) in order, until
    // one returns true; returns whether one did.
    template <typename CellMatches>
    bool anyCell(std::int64_t index, CellMatches&& cellMatches) {
        const std::uint64_t byteCount = dataset_.data.size();
        const std::uint64_t start = dataset_.rowOffsets[static_cast<std::size_t>(index)];
        const std::uint64_t end =
            std::min<std::uint64_t>(start + dataset_.rowLengths[static_cast<std::size_t>(index)], byteCount);
        if (fields_) return fields_->anyCell(std::min(start, end), end, dataset_.columnCount(), cellMatches);
        if (end < start) {
            jsonCells_.assign(dataset_.headers.size(), std::string());
        } else {
            TabularEngine::parseJSONLRowInto(dataset_.data.view(), static_cast<std::int64_t>(start),
                                             static_cast<std::int64_t>(end), dataset_.headers, jsonCells_);
        }
        return std::any_of(jsonCells_.begin(), jsonCells_.end(),
                           [&](const std::string& cell) { return cellMatches(std::string_view(cell)); });
    }

private:
    const TabularDataset& dataset_;
    std::optional<DelimitedFieldReader> fields_;  // for CSV and TSV
    RowCells jsonCells_;                          // the current JSON row's cells, storage reused
};
