// SQLiteQueryEngine: read-only SQL over a loaded dataset. Every call copies the dataset into a
// fresh in-memory SQLite database as the table "data" (one column per header, typed from the
// column types), locks the connection to query-only, runs the first statement of the user's text
// and returns the result as text, capped at a row limit. Nothing survives between calls, and
// nothing the user types can reach a file: attaching databases and loading extensions are refused.
//
//     SQLiteQueryEngine engine;
//     SQLQueryResult result = engine.execute("SELECT carrier, COUNT(*) FROM data GROUP BY 1", *dataset, 10000);
//     // throws SQLiteQueryError, e.g. "SQL Error: no such table: x"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "analysis/SQLQueryResult.h"
#include "analysis/SQLiteQueryError.h"
#include "engine/core/TabularDataset.h"

class SQLiteQueryEngine {
public:
    // SQLite's transient destructor: bound text is copied by SQLite before the bind returns. The
    // row load binds with SQLITE_STATIC instead, because its bytes outlive each insert step.
    static inline const sqlite3_destructor_type SQLITE_TRANSIENT_PTR = SQLITE_TRANSIENT;

    SQLiteQueryEngine() = default;

    // Runs `sql` over `dataset`; at most `maxResultRows` rows are returned (a negative cap acts as
    // 0). Throws SQLiteQueryError. May run on any thread, several calls at once.
    SQLQueryResult execute(std::string_view sql, const TabularDataset& dataset, std::int64_t maxResultRows) const;

    // The column names of the table "data" for `headers`: trimmed, "col_N" for empty ones, and
    // "_n" appended to the n-th case-insensitive repeat of a name.
    static std::vector<std::string> tableColumnNames(const std::vector<std::string>& headers);

private:
    // Runs `sql` without results; throws executionFailed with SQLite's message on failure.
    static void execSimple(sqlite3* db, const std::string& sql);
    // Creates the table "data" for `dataset` and copies every row into it in one transaction.
    static void loadTable(sqlite3* db, const TabularDataset& dataset);
};
