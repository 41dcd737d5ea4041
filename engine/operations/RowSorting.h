// Row sorting: a stable order of row indices by the cells of one column.
//
//     RowIndices ordered = sortedRowIndices(*dataset, displayed, 7, false);
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/TabularDataset.h"

// A stable permutation of `from`, ordered by column `column`; unchanged for a bad column.
RowIndices sortedRowIndices(const TabularDataset& dataset, std::span<const std::int64_t> from, std::int64_t column,
                            bool ascending);
