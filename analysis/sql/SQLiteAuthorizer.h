// SQLiteAuthorizer: what the user's statement may do on a query connection. It refuses
// everything that could reach a file, load code, undo the read-only setting or leak the
// process's memory layout:
//   - attaching or detaching databases;
//   - PRAGMA statements while the user's text is compiled (they act during compilation, even
//     under EXPLAIN); the pragma table functions (pragma_table_info) run their read-only pragma
//     while the query steps, and stay allowed;
//   - every function outside a list of those a read-only query needs: the core scalar,
//     aggregate, window, date and time, math and JSON functions. The list is an allow-list, so a
//     function a newer SQLite adds stays refused until it is reviewed. Refused, among others:
//     fts3_tokenizer (reveals and accepts raw pointers), load_extension, the full-text and
//     R-tree helpers, sqlite_log, the compile-option probes and the change counters.
#pragma once

#include <string_view>

struct sqlite3;

class SQLiteAuthorizer {
public:
    // True when a query may call the SQL function `name` (any letter case).
    static bool isAllowedFunction(std::string_view name);

    // Installs this authorizer on `connection`; it must outlive the connection's statements.
    void install(sqlite3* connection);
    // Marks the end of compiling the user's statement: pragmas run from now on belong to the
    // pragma table functions it uses.
    void finishCompiling() { compiling_ = false; }

private:
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);

    bool compiling_ = true;  // true while the user's text is being prepared
};
