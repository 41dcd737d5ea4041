// SQLiteColumnRanks: the values of one column of the table "data" ranked in the order SQLite
// sorts them (BINARY collation: NULL first, then integers and reals by value, then texts byte by
// byte), so that the table can hand SQLite its rows already in ORDER BY or GROUP BY order.
// Equal values share a rank (an integer and a real that compare equal too, though each row keeps
// its own). The distinct values are kept, so a query that reads the ranked
// column back gets it without touching the file's bytes again.
//
//     SQLiteColumnRanks ranks;
//     ranks.build(dataset, column, type, converter, interrupt);
//     const SQLiteCell& value = ranks.valueOf(row, ranks.rankOf(row));
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/sql/SQLiteCellConverter.h"
#include "engine/core/HugePageAllocator.h"
#include "engine/core/TabularDataset.h"
#include "engine/operations/TextArena.h"

class QueryInterrupt;

class SQLiteColumnRanks {
public:
    // Ranks `column` (of type `type`) over every row; the dataset must have fewer than 2^32 rows.
    // Returns SQLITE_OK, or SQLite's error code when a conversion failed or `interrupt` (may be
    // null) stopped the run.
    int build(const TabularDataset& dataset, std::int64_t column, ColumnType type, SQLiteCellConverter& converter,
              const QueryInterrupt* interrupt);

    std::uint32_t rankOf(std::int64_t row) const { return ranks_[static_cast<std::size_t>(row)]; }
    // The number of ranks.
    std::uint32_t distinctCount() const { return static_cast<std::uint32_t>(valueOfRank_.size()); }
    // The value of row `row`, which has rank `rank`; its text lives as long as this object.
    const SQLiteCell& valueOf(std::int64_t row, std::uint32_t rank) const {
        return values_[rowValues_.empty() ? valueOfRank_[rank] : rowValues_[static_cast<std::size_t>(row)]];
    }

    // SQLite's comparison of two values under the BINARY collation: < 0, 0 or > 0.
    static int compare(const SQLiteCell& a, const SQLiteCell& b);

private:
    HugeVector<std::uint32_t> ranks_;         // per row, the rank of its value
    HugeVector<SQLiteCell> values_;           // the distinct values, in order of first appearance
    std::vector<std::uint32_t> valueOfRank_;  // per rank, a value of that rank in values_
    // Per row, its value in values_; only when a rank holds several values (an integer and a
    // real that are equal), else empty.
    HugeVector<std::uint32_t> rowValues_;
    TextArena arena_;  // texts that do not lie in the dataset's bytes
};
