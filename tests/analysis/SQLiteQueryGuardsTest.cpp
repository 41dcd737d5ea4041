// What keeps a query from running away or reaching outside its table: interruption from another
// thread, the length and heap limits (SQLite's own error texts, never std::bad_alloc), and the
// authorizer's list of functions, checked against every function this SQLite build offers.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include <sqlite3.h>

#include "analysis/AnalysisFixtures.h"
#include "analysis/sql/SQLiteAuthorizer.h"
#include "analysis/sql/SQLiteQueryEngine.h"
#include "analysis/sql/SQLiteQueryLimits.h"

namespace {
using Rows = std::vector<std::vector<std::string>>;

// The recursion has no WHERE or LIMIT, and COUNT(*) gives its single row only after reading all of
// r, so no cap on returned rows can end this query; it takes an interrupt.
constexpr const char* kEndless =
    "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT COUNT(*) FROM r";

struct GuardFixture {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "data.csv", "a,b\n1,x\n2,y\n");

    // Turns the outcome into text the tests can compare, with "no error" for a normal return. Only
    // SQLiteQueryError is caught, so a std::bad_alloc would escape and fail the test instead of
    // passing as an error text.
    std::string errorOf(std::string_view sql, QueryInterrupt* interrupt = nullptr) const {
        try {
            SQLiteQueryEngine().execute(sql, *dataset, 100, interrupt);
        } catch (const SQLiteQueryError& error) {
            return error.what();
        }
        return "no error";
    }
};
}  // namespace

TEST(SQLiteQueryGuards, InterruptStopsARunningQueryFromAnotherThread) {
    GuardFixture f;
    QueryInterrupt interrupt;
    // std::launch::async forces a separate thread. Under the default policy the call could be
    // deferred, and wait_for would then report deferred instead of timeout.
    std::future<std::string> run = std::async(std::launch::async, [&] { return f.errorOf(kEndless, &interrupt); });
    // This stays an EXPECT: an ASSERT would return before interrupt(), and the destructor of a
    // std::async future blocks until its task ends, which this query would never do.
    EXPECT_EQ(run.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout) << "the query never ends";
    interrupt.interrupt();
    EXPECT_EQ(run.get(), "SQL Error: interrupted");
    EXPECT_TRUE(interrupt.isInterrupted());
}

TEST(SQLiteQueryGuards, InterruptBeforeOrAfterTheRun) {
    GuardFixture f;
    QueryInterrupt early;
    // No query is running yet, so the object has to remember the request until execute() receives
    // it.
    early.interrupt();
    EXPECT_EQ(f.errorOf("SELECT * FROM data", &early), "SQL Error: interrupted");

    QueryInterrupt late;
    const SQLQueryResult result = SQLiteQueryEngine().execute("SELECT a FROM data", *f.dataset, 100, &late);
    late.interrupt();  // the connection is gone: nothing to stop, nothing to crash
    EXPECT_EQ(result.rows, (Rows{{"1"}, {"2"}}));
    EXPECT_FALSE(QueryInterrupt().isInterrupted());
}

TEST(SQLiteQueryGuards, TablesWiderThanSQLiteAllowsFailWithItsText) {
    TempDir dir;
    // 2,000 columns is SQLite's limit; 300,000 used to cost seconds of naming before SQLite
    // refused the table.
    for (const std::size_t columns : {std::size_t{2000}, std::size_t{2001}, std::size_t{300000}}) {
        std::string header;
        for (std::size_t i = 0; i < columns; ++i) header += (i ? ",c" : "c") + std::to_string(i);
        // The header line doubles as the only data row, with distinct names c0, c1 and so on.
        DatasetPtr wide = loadFixture(dir, "wide" + std::to_string(columns) + ".csv", header + "\n" + header + "\n");
        std::string error = "no error";
        try {
            SQLiteQueryEngine().execute("SELECT COUNT(*) FROM data", *wide, 10);
        } catch (const SQLiteQueryError& failure) {
            error = failure.what();
        }
        EXPECT_EQ(error, columns <= 2000 ? "no error" : "SQL Error: too many columns on data") << columns;
    }
}

TEST(SQLiteQueryGuards, RunawayValuesFailWithSQLiteText) {
    GuardFixture f;
    EXPECT_EQ(f.errorOf("SELECT randomblob(2000000000)"), "SQL Error: string or blob too big");
    // 999,999,999 bytes is just under SQLite's default limit of 1,000,000,000, so this refusal
    // depends on a lower limit being set.
    EXPECT_EQ(f.errorOf("SELECT zeroblob(999999999)"), "SQL Error: string or blob too big");
    // No single piece is large here: each hex() yields 1,000,000 characters, and the error comes
    // as group_concat joins 200 of them towards 200,000,199 bytes, commas included.
    EXPECT_EQ(
        f.errorOf("SELECT length(group_concat(hex(zeroblob(500000)))) FROM "
                  "(WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 200) SELECT x FROM r)"),
        "SQL Error: string or blob too big");
    // A value of exactly kMaxValueBytes must still pass, so the limit is inclusive.
    EXPECT_EQ(f.errorOf("SELECT length(zeroblob(" + std::to_string(SQLiteQueryLimits::kMaxValueBytes) + "))"),
              "no error");
}

TEST(SQLiteQueryGuards, HeapLimitTurnsExhaustionIntoSQLiteText) {
    GuardFixture f;
    ASSERT_EQ(f.errorOf("SELECT 1"), "no error");  // the process-wide settings are in place
    // A negative argument reads the hard limit without changing it.
    EXPECT_EQ(sqlite3_hard_heap_limit64(-1), SQLiteQueryLimits::heapLimitBytes());
    EXPECT_GE(SQLiteQueryLimits::heapLimitBytes(), std::int64_t{256} << 20);

    // Lowered for this test only: sorting a million numbers needs far more than 8 MiB.
    const sqlite3_int64 limit = sqlite3_hard_heap_limit64(8 << 20);
    // Ordering by -x forces a real sort, since the recursion yields ascending x. The lowered limit
    // must survive execute() for this query to fail.
    const std::string error = f.errorOf(
        "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r WHERE x < 1000000) SELECT x FROM r ORDER BY "
        "-x");
    // Restored before the checks because the limit covers the whole process and the follow-up
    // query needs the normal one.
    sqlite3_hard_heap_limit64(limit);
    EXPECT_EQ(error, "SQL Error: out of memory");
    EXPECT_EQ(f.errorOf("SELECT COUNT(*) FROM data"), "no error") << "the next query runs normally";
}

TEST(SQLiteQueryGuards, OnlyFunctionsAReadOnlyQueryNeedsMayBeCalled) {
    GuardFixture f;
    // Each function of this SQLite build, with an argument count it accepts.
    const SQLQueryResult functions = SQLiteQueryEngine().execute(
        "SELECT name, MIN(MAX(narg, 0), 3) FROM pragma_function_list GROUP BY name", *f.dataset, 10000);
    // narg is -1 for a variadic function, which the query turns into 0 arguments, and larger
    // counts are cut to 3. The size check keeps the loop below from passing on an almost empty
    // list.
    ASSERT_GT(functions.rowCount(), 50);
    const std::set<std::string> mustBeRefused = {
        "fts3_tokenizer", "load_extension", "sqlite_log",       "sqlite_compileoption_get", "sqlite_compileoption_used",
        "changes",        "total_changes",  "last_insert_rowid"};
    const std::set<std::string> mustBeAllowed = {"count",
                                                 "sum",
                                                 "avg",
                                                 "min",
                                                 "max",
                                                 "group_concat",
                                                 "lower",
                                                 "substr",
                                                 "length",
                                                 "coalesce",
                                                 "round",
                                                 "printf",
                                                 "date",
                                                 "strftime",
                                                 "row_number",
                                                 "rank",
                                                 "lag",
                                                 "json_extract",
                                                 "json_group_array",
                                                 "like",
                                                 "abs"};
    std::set<std::string> refused;
    for (const auto& row : functions.rows) {
        const std::string& name = row[0];
        // The quotes make the name an identifier, so operator names such as -> can be called like
        // any other function.
        std::string call = "SELECT \"" + name + "\"(";
        for (int i = 0; i < std::stoi(row[1]); ++i) call += i ? ", 1" : "1";
        call += ")";
        const std::string error = f.errorOf(call);
        // Other errors, such as a bad argument or a misused window function, count as not denied:
        // only the authorizer's refusal matters here.
        const bool denied = error == "SQL Error: not authorized to use function: " + name;
        // Checks both directions: a listed function must get past the authorizer, and one not
        // listed must be refused in a real query.
        EXPECT_EQ(denied, !SQLiteAuthorizer::isAllowedFunction(name)) << call << " → " << error;
        if (denied) refused.insert(name);
    }
    for (const std::string& name : mustBeRefused) {
        if (SQLiteAuthorizer::isAllowedFunction(name)) ADD_FAILURE() << name << " is allowed";
    }
    for (const std::string& name : mustBeAllowed) EXPECT_TRUE(SQLiteAuthorizer::isAllowedFunction(name)) << name;
    EXPECT_TRUE(refused.count("fts3_tokenizer")) << "this build offers fts3_tokenizer; it must be refused";
    EXPECT_EQ(f.errorOf("SELECT hex(fts3_tokenizer('simple'))"),
              "SQL Error: not authorized to use function: fts3_tokenizer");
    EXPECT_EQ(f.errorOf("SELECT a, '{\"k\": 1}' ->> '$.k' FROM data"), "no error")
        << "operators implemented as functions stay";
}
