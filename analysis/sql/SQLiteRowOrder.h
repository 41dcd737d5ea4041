// SQLiteRowOrder: the rows of a dataset in the order an ORDER BY (or the grouping of a GROUP BY)
// over columns of the table "data" puts them, with ties in row order, exactly as SQLite's own
// sorter would deliver them from a scan. The table uses it to consume ORDER BY and GROUP BY, so
// SQLite neither copies every row into its sorter nor compares records row by row.
//
// Each sorted column is ranked (SQLiteColumnRanks). One column of a few distinct values (the
// usual GROUP BY) is walked rank by rank over its ranks, which costs no memory beyond them;
// otherwise the ranks of all terms and the row number are packed into one 64-bit key and
// radix-sorted into a list of rows (or sorted by comparison when they do not fit 64 bits).
//
//     SQLiteRowOrder order;
//     order.build(dataset, {{4, false}}, types, converter, interrupt);
//     SQLiteRowOrder::Walk walk;
//     for (bool more = order.begin(walk); more; more = order.advance(walk)) use(walk.row);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/sql/SQLiteColumnRanks.h"
#include "engine/core/HugePageAllocator.h"

struct SQLiteOrderTerm {
    std::int64_t column;  // a column of the table, or -1 for the rowid
    bool descending;      // DESC
};

class SQLiteRowOrder {
public:
    // A walk over the rows in order.
    struct Walk {
        std::int64_t row = 0;    // the current row
        std::uint64_t next = 0;  // where the search for the following row starts
        std::uint32_t rank = 0;  // walking rank by rank: the current rank; one column in order: its sorted position
    };

    // Orders every row of `dataset` by `terms` (columns typed by `types`); the dataset must have
    // fewer than 2^32 rows. Returns SQLITE_OK, or SQLite's error code when a conversion failed or
    // `interrupt` (may be null) stopped the run.
    int build(const TabularDataset& dataset, const std::vector<SQLiteOrderTerm>& terms,
              const std::vector<ColumnType>& types, SQLiteCellConverter& converter, const QueryInterrupt* interrupt);

    // Puts `walk` on the first row; false when there is none.
    bool begin(Walk& walk) const;
    // Moves `walk` to the next row; false after the last.
    bool advance(Walk& walk) const;
    // The value of `column` at the walk's row when the column is one of the terms (read while
    // ordering, so the bytes need not be read again); null otherwise.
    const SQLiteCell* valueAt(const Walk& walk, std::int64_t column) const;

private:
    // A row's ranks under every term and its row number, packed into one sortable key.
    struct PackedRow {
        std::uint64_t key;
    };

    // Walking rank by rank: the first row of rank walk.rank from walk.next on, moving to the
    // following ranks while a rank has no rows left.
    bool seekInRanks(Walk& walk) const;
    // Asks the caches for the bytes of the rows the walk reaches a few steps after position `at`;
    // rowAt(position) gives the row at a position of the order.
    template <typename RowAt>
    void prefetchAhead(std::size_t at, RowAt&& rowAt) const;

    const TabularDataset* dataset_ = nullptr;

    std::vector<SQLiteOrderTerm> terms_;
    std::vector<std::unique_ptr<SQLiteColumnRanks>> ranks_;  // per term; null for the rowid
    bool byRank_ = false;                                    // walk rank by rank instead of rows_
    std::uint64_t rowCount_ = 0;
    // The order, unless byRank_: the sorted packed keys (ranks and row), or the rows when the
    // ranks do not fit one key or a single column was counting-sorted.
    HugeVector<PackedRow> packed_;
    HugeVector<std::uint32_t> rows_;
    std::uint64_t rowMask_ = 0;            // packed_: the row's bits of a key
    std::vector<int> termShifts_;          // packed_: per term, where its rank lies in a key
    std::vector<std::uint32_t> rankEnds_;  // one column counting-sorted: per sorted rank, the end of its rows
};
