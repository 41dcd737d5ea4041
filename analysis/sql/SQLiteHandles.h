// Owning handles for SQLite connections and statements, so that every path out of a function,
// the error paths included, finalizes its statements and closes its connection. Declare the
// connection before its statements: members and locals are destroyed in reverse order.
#pragma once

#include <memory>

#include <sqlite3.h>

struct SQLiteConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
struct SQLiteStatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using SQLiteConnection = std::unique_ptr<sqlite3, SQLiteConnectionCloser>;        // closed on destruction
using SQLiteStatement = std::unique_ptr<sqlite3_stmt, SQLiteStatementFinalizer>;  // finalized on destruction
