// Physical memory comes from sysconf; when it cannot be read, the floors apply.
#include "analysis/sql/SQLiteQueryLimits.h"

#include <algorithm>

#include <sqlite3.h>
#include <unistd.h>

namespace SQLiteQueryLimits {
namespace {

std::int64_t physicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::int64_t>(pages) * static_cast<std::int64_t>(pageSize);
}

}  // namespace

std::int64_t heapLimitBytes() { return std::max<std::int64_t>(physicalMemoryBytes() / 4, std::int64_t{256} << 20); }

std::int64_t resultBudgetBytes() { return std::max<std::int64_t>(physicalMemoryBytes() / 16, std::int64_t{64} << 20); }

void applyProcessWide() {
    static const bool applied = [] {
        // Must precede SQLite's initialisation; fails harmlessly if something initialised it already.
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1);
        sqlite3_initialize();
        sqlite3_hard_heap_limit64(heapLimitBytes());
        return true;
    }();
    (void)applied;
}

void apply(sqlite3* connection) { sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, kMaxValueBytes); }

}  // namespace SQLiteQueryLimits
