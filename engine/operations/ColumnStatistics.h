// Column statistics: the profile of one column over a list of rows, in one pass.
//
//     ColumnStats stats = computeColumnStats(*dataset, 0);   // every row
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnStats.h"

// The profile of `column` over `rowIndices`, or over every row when none are given.
ColumnStats computeColumnStats(const TabularDataset& dataset, std::int64_t column,
                               std::optional<std::span<const std::int64_t>> rowIndices = std::nullopt);
