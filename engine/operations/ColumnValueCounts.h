// ColumnValueCounts: the distinct texts of one column over a list of rows with how often each
// occurs, for a checklist of values to choose from. Columns with many distinct values have no
// useful checklist, so the count gives up as soon as it has seen more than `limit` of them,
// which keeps the pass cheap on an id column of millions of rows.
//
//     auto values = columnValueCounts(*dataset, 3, rows.indexSpan(), 1000);
//     if (values) for (const ValueCount& v : *values) show(v.value, v.count);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/TabularDataset.h"

struct ValueCount {
    std::string value;       // the cell text as written (empty for empty cells)
    std::int64_t count = 0;  // cells holding this text (or, folding case, a spelling of it)

    bool operator==(const ValueCount&) const = default;
};

// The texts of `column` over `rowIndices` (every row when none are given), each once with its
// count, ordered by count descending, equal counts by text in byte order. Nothing when the rows
// hold more than `limit` texts that differ byte for byte. The empty text is a value like any
// other. With `foldCase`, texts that a case-insensitive "one of" filter cannot tell apart (the
// same lower-case NFC form: "FedEx", "fedex") count as one value, named by its most frequent
// spelling (the first in byte order among equals). One pass on every core; a range stops once
// it alone exceeds the limit.
std::optional<std::vector<ValueCount>> columnValueCounts(const TabularDataset& dataset, std::int64_t column,
                                                         std::optional<std::span<const std::int64_t>> rowIndices,
                                                         std::size_t limit, bool foldCase = false);
