// Row filtering: the search over all rows of a dataset, as plain text or as a regular expression.
//
//     RowIndices hits = filterRowIndices(*dataset, "customs hold", false, false);
#pragma once

#include <cstddef>

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/core/TabularDataset.h"

// The rows of per-range parts one after another, as a pass over ranges in order gives them.
RowIndices joinedRowParts(std::vector<RowIndices>&& parts);

// Entries of a range read before its list of hits is given room at their rate of matching.
constexpr std::size_t kMatchRateSample = 512;

// Gives `hits`, the matches among the first `read` entries of a range of `rangeSize`, room for
// the whole range at that rate: a list grown by copies costs more than the scan when most rows
// match (every row of 10,000,000 is 80 MB copied about twice), and room for every entry of every
// range costs its mapping when few do.
void reserveAtMatchRate(RowIndices& hits, std::size_t read, std::size_t rangeSize);

// Matching rows in ascending order. Empty query: every row. An invalid pattern: no rows.
RowIndices filterRowIndices(const TabularDataset& dataset, std::string_view query, bool isRegex, bool caseSensitive);
// The same search over the rows listed in `within` only (ascending): the rows of it that match.
RowIndices filterRowIndicesWithin(const TabularDataset& dataset, std::string_view query, bool isRegex,
                                  bool caseSensitive, std::span<const std::int64_t> within);
