// SQLiteDatasetTable: the table "data" of a query connection, served by SQLite's virtual table
// interface straight from a loaded dataset instead of a copy of its rows. It is read-only and
// lives as long as the connection; each query has its own connection and so its own table, and
// several may read one dataset at once.
//
// What a query costs:
//   - A scan walks the row index and reads only the columns the query uses (SQLite's colUsed),
//     straight from the file's bytes, converting each cell as a typed table would have stored
//     it (SQLiteCellConverter).
//   - COUNT(*) and other queries that use no column never look at the bytes.
//   - rowid = N goes straight to row N - 1 (the rowid is the 1-based row number, as in a copy).
//   - column = value is answered by a scan the first time; when the same cursor plan looks up a
//     column again (a join, a correlated subquery), the table indexes that column once
//     (SQLiteColumnLookup) and answers from the index, as SQLite would with an automatic index.
//   - Sorting, grouping and DISTINCT are left to SQLite, which materialises only the columns
//     they need.
#pragma once

#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/core/ColumnType.h"
#include "engine/core/TabularDataset.h"

class QueryInterrupt;

// What the table serves; must outlive the connection the table is created on.
struct SQLiteDatasetTableSource {
    const TabularDataset* dataset = nullptr;    // the rows
    std::vector<std::string> columnNames;       // unique names of the table's columns
    std::vector<ColumnType> columnTypes;        // one per name; gives the declared type
    const QueryInterrupt* interrupt = nullptr;  // stops long index builds; may be null
};

namespace SQLiteDatasetTable {

// The module's name: "CREATE VIRTUAL TABLE \"data\" USING " + kModuleName creates the table.
inline constexpr const char* kModuleName = "gridwren_dataset";

// Registers the module on `connection`, serving `source`. Returns SQLite's status.
int registerModule(sqlite3* connection, const SQLiteDatasetTableSource& source);

}  // namespace SQLiteDatasetTable
