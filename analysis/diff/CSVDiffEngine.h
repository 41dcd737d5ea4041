// CSVDiffEngine: key-based comparison of two loaded datasets. The left dataset is the baseline,
// the right one the comparison; rows are matched by the text of a key column (or by position when
// a row has no key) and matched rows are compared cell by cell under canonical-equivalence
// equality. Pure and stateless: it only reads the datasets, and two comparisons may run at once.
//
//     CSVDiffResult result = CSVDiffEngine::compare(*before, *after, "id");
//     for (const DiffRowItem& item : result.items) std::puts(item.id.c_str());  // e.g. "modified::7"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "analysis/diff/CSVDiffResult.h"
#include "engine/core/TabularDataset.h"

namespace CSVDiffEngine {
// Compares every row of `left` with `right` through `keyColumnName`, or through the first left
// header when none is given. Never fails. Memory: the key tables of both sides and the reported rows.
CSVDiffResult compare(const TabularDataset& left, const TabularDataset& right,
                      const std::optional<std::string>& keyColumnName);
// The same with only the left rows in `leftRows`, in that order (the rows a window shows after
// its filters): the others are neither removed nor compared. Rows keep their own numbers, so a
// row without a key is still keyed "#" and its row number in the file.
CSVDiffResult compare(const TabularDataset& left, std::span<const std::int64_t> leftRows, const TabularDataset& right,
                      const std::optional<std::string>& keyColumnName);
}  // namespace CSVDiffEngine
