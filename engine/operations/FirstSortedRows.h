// firstSortedRowIndices: the first rows of a one-column sort, without sorting every row. Each
// range of the list keeps its best `count` entries in a bounded heap, and the ranges' survivors
// are sorted together: memory grows with `count`, not with the list, which is what a "first 10
// by cost" query needs on a file of millions of rows.
//
//     RowIndices top = firstSortedRowIndices(*dataset, rows, 7, false, 10);
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/TabularDataset.h"

// The first min(count, from.size()) entries of sortedRowIndices(dataset, from, column,
// ascending), in the same order with the same ties.
RowIndices firstSortedRowIndices(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                                 bool ascending, std::size_t count);
