// gridwren-cli sql FILE QUERY [--max-rows N] [--timeout SECONDS]
// Runs a read-only query over FILE loaded as the table "data" and prints
// {"columns": [..], "rows": [[..]..], "rowCount", "truncated", "executionTimeMs"}.
// The row cap defaults to 10000, as in the SQL sheet. --timeout (seconds, fractions allowed)
// interrupts the query once it has run that long: "SQL Error: interrupted", exit status 1.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "analysis/sql/SQLiteQueryEngine.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"

namespace {
constexpr std::int64_t kDefaultMaxRows = 10000;

// The --timeout value in seconds; a UsageError unless it is a number >= 0.
std::optional<double> timeoutSeconds(const CommandLine& commandLine) {
    const std::optional<std::string> text = commandLine.value("--timeout");
    if (!text) return std::nullopt;
    std::size_t used = 0;
    double seconds = -1;
    try {
        seconds = std::stod(*text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text->size() || !std::isfinite(seconds) || seconds < 0) {
        throw UsageError("--timeout must be a number of seconds, not '" + *text + "'");
    }
    return seconds;
}

// Limits from this many seconds on (about 31 years) are no limit: the clock's 64-bit
// nanoseconds would overflow near 9.2e9 s and turn a far deadline into one already past.
constexpr double kUnlimitedSeconds = 1e9;

// Interrupts a query when `seconds` have passed, unless the watch ends first.
class QueryWatch {
public:
    QueryWatch(QueryInterrupt& interrupt, double seconds)
        : thread_([this, &interrupt, seconds] {
              std::unique_lock<std::mutex> guard(lock_);
              if (seconds >= kUnlimitedSeconds) {
                  ended_.wait(guard, [this] { return finished_; });
                  return;
              }
              const auto limit = std::chrono::duration<double>(seconds);
              if (!ended_.wait_for(guard, limit, [this] { return finished_; })) interrupt.interrupt();
          }) {}
    ~QueryWatch() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            finished_ = true;
        }
        ended_.notify_one();
        thread_.join();
    }
    QueryWatch(const QueryWatch&) = delete;
    QueryWatch& operator=(const QueryWatch&) = delete;

private:
    std::mutex lock_;
    std::condition_variable ended_;
    bool finished_ = false;  // the query has ended; guarded by lock_
    std::thread thread_;     // last: starts once the members above exist
};
}  // namespace

int runSqlCommand(const CommandArguments& arguments) {
    CommandLine commandLine(arguments, withReadingValueOptions({"--max-rows", "--timeout"}),
                            withReadingFlagOptions({}));
    commandLine.requirePositionalCount(2);
    const std::int64_t maxRows = commandLine.integerValue("--max-rows").value_or(kDefaultMaxRows);
    const std::optional<double> timeout = timeoutSeconds(commandLine);

    DatasetPtr dataset = loadDatasetArgument(commandLine.positional()[0], commandLine);
    QueryInterrupt interrupt;
    std::optional<QueryWatch> watch;
    if (timeout) watch.emplace(interrupt, *timeout);
    const SQLQueryResult result =
        SQLiteQueryEngine().execute(commandLine.positional()[1], *dataset, maxRows, &interrupt);
    watch.reset();

    std::string document = "{\"columns\":" + jsonStringArray(result.columns) + ",\"rows\":[";
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        if (i) document += ',';
        document += jsonStringArray(result.rows[i]);
    }
    document += "],\"rowCount\":" + jsonInteger(result.rowCount());
    document += ",\"truncated\":" + std::string(result.truncated ? "true" : "false");
    document += ",\"executionTimeMs\":" + jsonNumber(result.executionTimeMs) + "}";
    printLine(document);
    return 0;
}
