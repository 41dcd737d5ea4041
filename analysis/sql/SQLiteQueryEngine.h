// SQLiteQueryEngine: read-only SQL over a loaded dataset. Every call opens a fresh in-memory
// SQLite connection on which the dataset is the table "data" (one column per header, typed from
// the column types), served in place by a virtual table rather than copied; the connection is
// query-only, runs the first statement of the user's text and returns the result as text, capped
// at a row limit. Nothing survives between calls, and nothing the user types can reach a file,
// load code or grow without bound: attaching databases, pragmas and functions outside the
// read-only set are refused, strings and the heap are capped, and another thread can interrupt.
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

#include "analysis/sql/QueryInterrupt.h"
#include "analysis/sql/SQLQueryResult.h"
#include "analysis/sql/SQLiteQueryError.h"
#include "engine/core/TabularDataset.h"

class SQLiteQueryEngine {
public:
    // SQLite's transient destructor: bound text is copied by SQLite before the bind returns.
    static inline const sqlite3_destructor_type SQLITE_TRANSIENT_PTR = SQLITE_TRANSIENT;

    SQLiteQueryEngine() = default;

    // Runs `sql` over `dataset`; at most `maxResultRows` rows are returned (a negative cap acts as
    // 0). `interrupt`, when given, lets another thread stop the run, which then fails with
    // "SQL Error: interrupted". Throws SQLiteQueryError. May run on any thread, several calls at
    // once, also on one dataset.
    SQLQueryResult execute(std::string_view sql, const TabularDataset& dataset, std::int64_t maxResultRows,
                           QueryInterrupt* interrupt = nullptr) const;

    // The column names of the table "data" for `headers`: trimmed, "col_N" for empty ones, and
    // "_n" appended to the n-th case-insensitive repeat of a name; when that name is taken by
    // another column, the next free n. Names never repeat (ignoring case).
    static std::vector<std::string> tableColumnNames(const std::vector<std::string>& headers);

private:
    // Runs `sql` without results; throws executionFailed with SQLite's message on failure.
    static void execSimple(sqlite3* db, const std::string& sql);
    // The query run behind execute, once the text has passed the gate.
    static SQLQueryResult run(std::string_view query, const TabularDataset& dataset, std::int64_t maxResultRows,
                              QueryInterrupt* interrupt);
};
