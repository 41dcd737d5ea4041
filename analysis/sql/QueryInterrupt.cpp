// The lock makes interrupt() and detach() exclusive, so sqlite3_interrupt never meets a
// connection that is closing.
#include "analysis/sql/QueryInterrupt.h"

#include <sqlite3.h>

void QueryInterrupt::interrupt() {
    interrupted_.store(true, std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(lock_);
    if (connection_) sqlite3_interrupt(connection_);
}

void QueryInterrupt::attach(sqlite3* connection) {
    std::lock_guard<std::mutex> guard(lock_);
    connection_ = connection;
    if (connection_ && isInterrupted()) sqlite3_interrupt(connection_);
}

void QueryInterrupt::detach() {
    std::lock_guard<std::mutex> guard(lock_);
    connection_ = nullptr;
}
