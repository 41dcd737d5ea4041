// QueryInterrupt: how another thread stops a running SQL query. The caller makes one per query
// run and hands it to SQLiteQueryEngine::execute; the engine attaches the query's connection for
// the length of the run. interrupt() may come at any moment: before the run starts (the run then
// fails at once), while it runs (SQLite stops at its next check), or after it ended (no effect).
//
//     QueryInterrupt interrupt;
//     std::thread runner([&] { engine.execute(sql, dataset, 10000, &interrupt); });  // throws "SQL Error: interrupted"
//     interrupt.interrupt();
#pragma once

#include <atomic>
#include <mutex>

struct sqlite3;

// Lets another thread stop a running query; thread-safe; one per query run.
class QueryInterrupt {
public:
    // Stops the query as soon as possible (sqlite3_interrupt on its connection); safe to call
    // before, during or after the run.
    void interrupt();
    bool isInterrupted() const { return interrupted_.load(std::memory_order_relaxed); }

    // Used by the engine: the connection that runs the query, from before its first statement
    // until before it closes. attach interrupts the connection at once when interrupt() came first.
    void attach(sqlite3* connection);
    void detach();

private:
    std::atomic<bool> interrupted_{false};  // set once by interrupt(), never cleared
    std::mutex lock_;                       // keeps connection_ open while interrupt() uses it
    sqlite3* connection_ = nullptr;         // the running query's connection, or null
};
