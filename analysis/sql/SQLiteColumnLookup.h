// SQLiteColumnLookup: a hash index of one column of the table "data", built when a query looks
// rows up by that column again and again (the inner side of a join, a correlated subquery): the
// stand-in for the automatic index SQLite would build on a real table.
//
// It maps a 32-bit key of each row's value to the row and answers a look-up with the rows whose
// key matches: a superset of the matching rows, which SQLite narrows by checking the constraint
// itself. Values that SQLite may find equal get equal keys: integers and reals by their value as
// a double, texts by their bytes. NULL cells are left out; they equal nothing.
//
//     SQLiteColumnLookup lookup;
//     lookup.build(dataset, column, type, converter, interrupt);
//     for (const SQLiteColumnLookup::Entry& entry : lookup.candidates(SQLiteColumnLookup::keyOf(cell))) use(entry.row());
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/sql/SQLiteCellConverter.h"
#include "engine/core/HugePageAllocator.h"
#include "engine/core/TabularDataset.h"

class QueryInterrupt;

class SQLiteColumnLookup {
public:
    // The most rows an index can address (row numbers are kept in 32 bits).
    static constexpr std::int64_t kMaxRows = std::int64_t{1} << 32;

    struct Entry {
        std::uint64_t key;  // value key in the high 32 bits, row in the low 32 bits

        std::int64_t row() const { return static_cast<std::int64_t>(key & 0xFFFFFFFFu); }
    };

    // The key of a value (not NULL).
    static std::uint32_t keyOf(const SQLiteCell& cell);

    // Indexes `column` (of type `type`) over every row, on every core; the dataset must have
    // fewer than kMaxRows rows. Returns SQLITE_OK, or SQLite's error code when a conversion
    // failed or `interrupt` (may be null) stopped the run.
    int build(const TabularDataset& dataset, std::int64_t column, ColumnType type, SQLiteCellConverter& converter,
              const QueryInterrupt* interrupt);

    // The entries whose value has key `key`, in ascending row order.
    std::span<const Entry> candidates(std::uint32_t key) const;

private:
    HugeVector<Entry> entries_;  // sorted by key, then row
    std::vector<std::uint32_t>
        bucketStart_;  // per value of the key's top bucketBits_ bits, its first entry; then the end
    int bucketBits_ = 0;
};
