// Multi-key sorting: a stable order of row indices by several columns, the first key deciding,
// the next breaking its ties, and so on.
//
//     std::vector<SortKey> keys = {{3, true}, {7, false}};   // carrier A–Z, then cost high to low
//     RowIndices ordered = sortedRowIndicesByKeys(*dataset, displayed, keys);
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/TabularDataset.h"

struct SortKey {
    std::int64_t column = 0;
    bool ascending = true;

    bool operator==(const SortKey&) const = default;
};

// A permutation of `from` ordered by `keys`. Each key orders as sortedRowIndices does (numbers
// of numeric columns before their other cells in both directions, texts in text order); rows
// equal in every key keep their order in `from`. Keys on a column outside the dataset are
// ignored; a single key gives exactly sortedRowIndices' result.
RowIndices sortedRowIndicesByKeys(const TabularDataset& dataset, std::span<const std::int64_t> from,
                                  std::span<const SortKey> keys);
