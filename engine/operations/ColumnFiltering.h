// Column filtering: the rows whose cells pass every column filter (ANDed), and the displayed
// rows of a search together with column filters.
//
//     RowIndices rows = filterRowsByColumns(*dataset, filters, /*caseSensitive=*/false);
//     RowIndices narrower = filterRowsByColumns(*dataset, {added}, false, rows);  // one more chip
//     RowIndices shown = filterDisplayedRows(*dataset, {"hold", false, false, filters});
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnFilter.h"

// Rows, in ascending order, of `within` (every row when none; itself ascending) whose cells pass
// every filter. No filters: `within` as it is. A filter on a column outside the dataset sees
// empty cells.
RowIndices filterRowsByColumns(const TabularDataset& dataset, const std::vector<ColumnFilter>& filters,
                               bool caseSensitive, std::optional<std::span<const std::int64_t>> within = std::nullopt);

struct RowFilterQuery {
    std::string search;  // the search field's text; empty for none
    bool isRegex = false;
    bool caseSensitive = false;  // for the search and the filters' texts
    std::vector<ColumnFilter> filters;
};

// The rows that pass the column filters and match the search, in ascending order.
RowIndices filterDisplayedRows(const TabularDataset& dataset, const RowFilterQuery& query);
