// SQLiteQueryLimits: how much memory a query may use, so that a runaway query (an endless
// string built with group_concat, a huge zeroblob or randomblob, a result of giant values)
// fails with SQLite's own error text instead of exhausting the machine.
//
// SQLite's heap limit is process-wide: it bounds all queries together, so it is set well above
// what one sane query needs (a quarter of physical memory) to let several run side by side, and
// well below what would push the machine into swapping or the out-of-memory killer. Each
// connection also caps the size of any one string or blob, and the engine caps the bytes of
// text a result may copy out of SQLite.
#pragma once

#include <cstdint>

struct sqlite3;

namespace SQLiteQueryLimits {

// The largest string or blob a query may build (SQLITE_LIMIT_LENGTH): no cell of a result
// table needs more, and anything beyond it is a runaway expression.
constexpr int kMaxValueBytes = 128 << 20;

// SQLite's process-wide hard heap limit: a quarter of physical memory, at least 256 MiB.
std::int64_t heapLimitBytes();
// The most bytes of cell text one result may hold: a sixteenth of physical memory, at least
// 64 MiB (the caller may still copy the result once more, into a view or a JSON document).
std::int64_t resultBudgetBytes();

// Enables SQLite's memory accounting (the heap limit needs it) and sets the heap limit. Runs its
// work once per process; call it before opening a connection.
void applyProcessWide();
// Sets the per-connection limits on `connection`.
void apply(sqlite3* connection);

}  // namespace SQLiteQueryLimits
