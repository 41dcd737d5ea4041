// Row filtering: the search over all rows of a dataset, as plain text or as a regular expression.
//
//     RowIndices hits = filterRowIndices(*dataset, "customs hold", false, false);
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/TabularDataset.h"

// The rows of per-range parts one after another, as a pass over ranges in order gives them.
RowIndices joinedRowParts(std::vector<RowIndices>&& parts);

// Matching rows in ascending order. Empty query: every row. An invalid pattern: no rows.
RowIndices filterRowIndices(const TabularDataset& dataset, std::string_view query, bool isRegex, bool caseSensitive);
// The same search over the rows listed in `within` only (ascending): the rows of it that match.
RowIndices filterRowIndicesWithin(const TabularDataset& dataset, std::string_view query, bool isRegex,
                                  bool caseSensitive, std::span<const std::int64_t> within);
