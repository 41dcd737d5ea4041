// SQLiteRowOrder: the rows of a dataset in the order an ORDER BY (or the grouping of a GROUP BY)
// over columns of the table "data" puts them, with ties in row order, exactly as SQLite's own
// sorter would deliver them from a scan. The table uses it to consume ORDER BY and GROUP BY, so
// SQLite neither copies every row into its sorter nor compares records row by row.
//
// Each sorted column is ranked (SQLiteColumnRanks); the ranks of all terms and the row number are
// packed into one 64-bit key and radix-sorted when they fit, and sorted by comparison otherwise.
//
//     SQLiteRowOrder order;
//     order.build(dataset, {{4, false}}, types, converter, interrupt);
//     for (std::uint32_t row : order.rows()) ...
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "analysis/SQLiteColumnRanks.h"
#include "engine/core/HugePageAllocator.h"

struct SQLiteOrderTerm {
    std::int64_t column;  // a column of the table, or -1 for the rowid
    bool descending;      // DESC
};

class SQLiteRowOrder {
public:
    // Orders every row of `dataset` by `terms` (columns typed by `types`); the dataset must have
    // fewer than 2^32 rows. Returns SQLITE_OK, or SQLite's error code when a conversion failed or
    // `interrupt` (may be null) stopped the run.
    int build(const TabularDataset& dataset, const std::vector<SQLiteOrderTerm>& terms,
              const std::vector<ColumnType>& types, SQLiteCellConverter& converter, const QueryInterrupt* interrupt);

    // Every row, in order.
    std::span<const std::uint32_t> rows() const { return rows_; }
    // The ranks of `column` when it is one of the terms, so its values can be read from them.
    const SQLiteColumnRanks* ranksOf(std::int64_t column) const;

private:
    std::vector<SQLiteOrderTerm> terms_;
    std::vector<std::unique_ptr<SQLiteColumnRanks>> ranks_;  // per term; null for the rowid
    HugeVector<std::uint32_t> rows_;                         // the rows in order
};
