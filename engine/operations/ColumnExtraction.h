// Column extraction: one column's cell texts for a list of rows, as owned strings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/TabularDataset.h"

// One text per index: the column's cell, or the empty text.
std::vector<std::string> extractColumnValues(const TabularDataset& dataset, std::int64_t column,
                                             std::span<const std::int64_t> rowIndices);
