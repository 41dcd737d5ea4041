// The table "data" served in place must answer every query as a typed copy of the rows would:
// each query runs once through the engine and once over a reference copy made in this test the
// old way (a real table with the same declared types, every row inserted), and the two results
// must be identical, row order included. Also: two queries at once on one dataset, and the row
// cache neither used nor able to change an answer.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <future>
#include <optional>

#include <sqlite3.h>

#include "analysis/AnalysisFixtures.h"
#include "analysis/sql/SQLiteHandles.h"
#include "analysis/sql/SQLiteQueryEngine.h"
#include "engine/core/NumberRule.h"

namespace {
using Rows = std::vector<std::vector<std::string>>;

// The dataset's rows copied into a real SQLite table "data", bound as the engine once bound them:
// empty → NULL; INTEGER columns take strict integers as integers, REAL columns numbers (not NaN)
// as reals; everything else is text, which the declared type's affinity may still convert.
class ReferenceCopy {
public:
    // The column names come from the engine's own naming rule and the types from the dataset, so
    // one query text resolves the same way on both sides. Rows go in by rising index into an empty
    // table, which gives row index 0 the rowid 1; the queries that select rowid depend on this.
    explicit ReferenceCopy(const TabularDataset& dataset) {
        sqlite3* raw = nullptr;
        sqlite3_open(":memory:", &raw);
        db_.reset(raw);
        const std::vector<std::string> names = SQLiteQueryEngine::tableColumnNames(dataset.headers);
        std::string definitions;
        std::string placeholders;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Builds one list entry per column, such as "id" TEXT, "n" INTEGER for the first two
            // fixture columns. The names stand between double quotes so that one which is no plain
            // identifier can still be declared.
            definitions += (i ? ", \"" : "\"") + names[i] + "\" " + declaredType(dataset.columnTypes[i]);
            placeholders += i ? ", ?" : "?";
        }
        exec("CREATE TABLE data (" + definitions + ")");
        // One transaction spans all the inserts; without it SQLite would commit after each row.
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db_.get(), ("INSERT INTO data VALUES (" + placeholders + ")").c_str(), -1, &insert, nullptr);
        SQLiteStatement owned(insert);
        for (std::int64_t row = 0; row < dataset.rowCount(); ++row) {
            const RowCellsPtr cells = dataset.row(row);
            for (std::size_t column = 0; column < names.size(); ++column) {
                // A row with fewer cells than the table has columns yields empty text here, which
                // bind stores as NULL, and cells past the last column are never looked at. The
                // temporary string lives only until the call ends, which is enough because bind
                // has SQLite copy the bytes.
                bind(insert, static_cast<int>(column) + 1, column < cells->size() ? (*cells)[column] : "",
                     dataset.columnTypes[column]);
            }
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db_.get());
            // A stepped statement must be reset before it can be bound again. The reset leaves the
            // old bindings in place, but the next pass binds every column anew, so no value
            // carries over from the row before.
            sqlite3_reset(insert);
        }
        // The insert statement is given up before COMMIT, so nothing is still open on the
        // connection when the transaction ends.
        owned.reset();
        exec("COMMIT");
    }

    // Fills only the columns and the rows of the result, with no row cap, so a caller can compare
    // those two fields but not the timing. Values are taken as SQLite's own text rendering, in
    // which NULL and empty text both become an empty string.
    SQLQueryResult run(const std::string& sql) const {
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &raw, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_.get());
        SQLiteStatement statement(raw);
        SQLQueryResult result;
        for (int column = 0; column < sqlite3_column_count(raw); ++column) {
            result.columns.push_back(sqlite3_column_name(raw, column));
        }
        while (sqlite3_step(raw) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int column = 0; column < sqlite3_column_count(raw); ++column) {
                // The text is fetched before the byte count because the conversion to text can
                // change the size. For NULL the pointer is null and the count is 0, which gives an
                // empty string. Using the count rather than a terminator keeps any zero byte
                // inside a value.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
                row.emplace_back(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, column)));
            }
            result.rows.push_back(std::move(row));
        }
        return result;
    }

private:
    // Every type other than the two numeric ones is declared TEXT, including idLeadingZero, so
    // "007" keeps its zeros instead of turning into 7.
    static const char* declaredType(ColumnType type) {
        return type == ColumnType::integer ? "INTEGER" : type == ColumnType::doubleValue ? "REAL" : "TEXT";
    }

    // Accepts an optional sign followed by digits and nothing else. "+5" gives 5, while " 7",
    // "5.0" and "0x10" give no value. "99999999999999999999" passes the digit check but overflows
    // in from_chars, so it gives no value either and is later bound as text.
    static std::optional<std::int64_t> strictInteger(std::string_view text) {
        if (text.empty()) return std::nullopt;
        const std::size_t digitsAt = (text[0] == '+' || text[0] == '-') ? 1 : 0;
        // The first half of the test catches a lone "+" or "-", where no character follows the
        // sign.
        if (digitsAt == text.size() || text.find_first_not_of("0123456789", digitsAt) != std::string_view::npos) {
            return std::nullopt;
        }
        // from_chars reads a leading minus but rejects a plus, so the plus has to go first.
        if (text[0] == '+') text.remove_prefix(1);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return value;
    }

    // Positions count from 1, as SQLite numbers its parameters. A value that its column type can't
    // take falls through to the text binding at the end, and the column's affinity then has the
    // last word: in an INTEGER column "12.5" is stored as the real 12.5, "1e3" as the integer
    // 1000, and "1x" stays text.
    static void bind(sqlite3_stmt* insert, int position, const std::string& value, ColumnType type) {
        if (value.empty()) {
            sqlite3_bind_null(insert, position);
            return;
        }
        if (type == ColumnType::integer) {
            if (const auto number = strictInteger(value)) return (void)sqlite3_bind_int64(insert, position, *number);
        } else if (type == ColumnType::doubleValue) {
            const auto number = NumberRule::parse(value);
            // NaN has to skip this branch, since SQLite stores a NaN double as NULL and the cell's
            // text would be lost.
            if (number && !std::isnan(*number)) return (void)sqlite3_bind_double(insert, position, *number);
        }
        sqlite3_bind_text(insert, position, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }

    // A failed statement is recorded without stopping the constructor, so one bad definition can
    // show up as a string of later failures.
    void exec(const std::string& sql) {
        EXPECT_EQ(sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_.get());
    }

    // The in-memory database exists only while this connection is open, so the copy can be queried
    // for just as long as this object lives.
    SQLiteConnection db_;
};

// Quotes a field only if it holds a comma, a quote or a newline, and doubles the inner quotes: say
// "hi" becomes "say ""hi""". Other values, such as " 7", are written bare with their blanks.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Only double quotes are escaped. Backslashes and control characters would pass through unchanged,
// so a value added to fixtureRows must not contain them.
std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
    return quoted + "\"";
}

// The order must match the cells built in fixtureRows and the header line spelled out in
// fixtureCsv. The names also serve as JSON keys and as the columns of the generated ORDER BY
// queries.
const std::vector<std::string> kHeaders = {"id", "n", "d", "day", "flag", "s", "code"};

// 260 rows: the first 200 (which type inference samples) are regular, the rest hold the values
// whose typing is delicate: texts in numeric columns, signed zeros, overflows (-2^63 both as a
// real and as an integer, which SQLite finds equal), NaN and infinity,
// numbers written in ways only SQLite's affinity reads, canonically equal but different texts,
// invalid UTF-8.
std::vector<std::vector<std::string>> fixtureRows() {
    const std::vector<std::string> words = {"DHL", "UPS", "", "Fedex", "é", "a,b"};
    // The three odd lists are read with one shared index that wraps at the length of this one, so
    // all must keep the same length, now 17. Entries at the same position land in the same row:
    // the first odd row holds "12.5", "nan" and "5".
    const std::vector<std::string> oddIntegers = {"12.5",
                                                  " 7",
                                                  "1e3",
                                                  "-0",
                                                  "99999999999999999999",
                                                  "0x10",
                                                  "1x",
                                                  "",
                                                  "+5",
                                                  "-7",
                                                  "9007199254740993",
                                                  "-0.0",
                                                  "5.0",
                                                  "5",
                                                  "7 ",
                                                  "-9223372036854775809",
                                                  "-9223372036854775808"};
    const std::vector<std::string> oddReals = {
        "nan", "-0.0", "inf",  "1e400", " 2.5",   "abc", "0x1p4", "",
        "5",   "NaN",  "-inf", "2.50",  "1e-400", "5.0", "7",     "-9223372036854775808",
        "2.5"};
    const std::vector<std::string> oddTexts = {"5",        "5.0",     " 5",  "e\xCC\x81", "\xC3\x89", "say \"hi\"",
                                               "",         "7",       "DHL", "dhl",       "12.5",     "-0",
                                               "\xC3\xA9", "bad\xFF", "5",   "7",         "DHL"};
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 260; ++i) {
        char id[8];
        // Indexes 230 to 259 repeat the ids 0000 to 0029, so exactly thirty ids occur twice. The
        // self-join with HAVING COUNT(*) > 1 needs them to return anything.
        std::snprintf(id, sizeof id, "%04d", i % 230);  // a few repeated ids
        // The day runs from 10 to 28 and so is always a valid date. The codes are made to meet
        // each other and the ids: index 70 yields "0070", the same text that every index with
        // remainder 1 gets, and also that row's own id.
        std::vector<std::string> row = {id,
                                        "",
                                        "",
                                        "2024-01-" + std::to_string(10 + i % 19),
                                        i % 3 ? "true" : "false",
                                        "",
                                        i % 4 == 0   ? "007"
                                        : i % 4 == 1 ? "0070"
                                        : i % 4 == 2 ? "00" + std::to_string(i)
                                                     : "0"};
        if (i < 200) {
            // Within the sampled rows n runs from -3 to 9 and d from 0.25 to 6.25, so both columns
            // look purely numeric to type inference.
            row[1] = std::to_string(i % 13 - 3);
            row[2] = std::to_string(i % 7) + ".25";
            row[5] = words[static_cast<std::size_t>(i) % words.size()];
        } else {
            // Sixty rows over 17 entries make three full rounds and nine more, so each odd value
            // occurs at least three times and grouping, joins and ties have equal values to work
            // on.
            const auto k = static_cast<std::size_t>(i - 200) % oddIntegers.size();
            row[1] = oddIntegers[k];
            row[2] = oddReals[k];
            row[5] = oddTexts[k];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string fixtureCsv() {
    std::string csv = "id,n,d,day,flag,s,code\n";
    for (const auto& row : fixtureRows()) {
        for (std::size_t i = 0; i < row.size(); ++i) csv += (i ? "," : "") + csvField(row[i]);
        csv += "\n";
    }
    return csv;
}

// Every value is written as a JSON string, numbers too, and an empty cell as "" rather than a
// missing key, so the same texts go in as with the delimited fixture.
std::string fixtureJsonLines() {
    std::string jsonl;
    for (const auto& row : fixtureRows()) {
        jsonl += "{";
        for (std::size_t i = 0; i < row.size(); ++i)
            jsonl += (i ? "," : "") + jsonString(kHeaders[i]) + ":" + jsonString(row[i]);
        jsonl += "}\n";
    }
    return jsonl;
}

// Queries whose results must match the copy exactly, row order included.
std::vector<std::string> equivalenceQueries() {
    // Each query has to return at least one row on the copy, or expectSameAsCopy stops there.
    // Since row order is compared as well, a query without ORDER BY also pins down the order in
    // which the table hands out its rows.
    std::vector<std::string> queries = {
        "SELECT * FROM data",
        "SELECT rowid, typeof(id), typeof(n), typeof(d), typeof(day), typeof(flag), typeof(s), typeof(code) FROM data",
        // self-joins: the inner side is looked up by value, through an index after the first look-up
        "SELECT a.rowid, b.rowid FROM data a JOIN data b ON a.n = b.n ORDER BY 1, 2",
        "SELECT a.rowid, b.rowid FROM data a JOIN data b ON a.s = b.s ORDER BY 1, 2",
        "SELECT a.rowid, b.rowid FROM data a JOIN data b ON a.d = b.d ORDER BY 1, 2",
        "SELECT a.rowid, b.rowid FROM data a JOIN data b ON a.s = b.n ORDER BY 1, 2",
        "SELECT a.rowid, b.rowid FROM data a JOIN data b ON a.n = b.d ORDER BY 1, 2",
        "SELECT a.rowid, b.rowid FROM data a JOIN data b ON a.id = b.code ORDER BY 1, 2",
        "SELECT a.rowid, b.rowid FROM data a JOIN data b ON a.rowid = b.rowid + 1 WHERE a.rowid < 20",
        "SELECT a.id, COUNT(*) FROM data a, data b WHERE a.id = b.id GROUP BY a.id HAVING COUNT(*) > 1",
        "SELECT a.rowid, b.rowid FROM data a, data b WHERE a.s = b.s AND a.rowid < 30",
        "SELECT a.rowid, b.id FROM data a LEFT JOIN data b ON b.code = a.id WHERE a.rowid > 240",
        "SELECT * FROM data NATURAL JOIN data",
        "SELECT rowid, (SELECT COUNT(*) FROM data b WHERE b.s = a.s), (SELECT MAX(rowid) FROM data b WHERE b.n = a.n),"
        " (SELECT COUNT(*) FROM data b WHERE b.d = a.n) FROM data a",
        // GROUP BY, NULLs included, with the order of rows inside each group
        "SELECT s, COUNT(*), group_concat(rowid) FROM data GROUP BY s",
        "SELECT n, COUNT(*), group_concat(rowid) FROM data GROUP BY n",
        "SELECT d, typeof(d), group_concat(rowid) FROM data GROUP BY d",
        "SELECT flag, n, COUNT(*), group_concat(rowid) FROM data GROUP BY flag, n",
        "SELECT code, COUNT(*) FROM data GROUP BY code ORDER BY COUNT(*) DESC",
        "SELECT typeof(n), COUNT(*) FROM data GROUP BY 1",
        "SELECT s, n, COUNT(*) FROM data GROUP BY s HAVING n > 0",
        "SELECT s, COUNT(*) FROM data GROUP BY s ORDER BY s DESC",
        "SELECT s, COUNT(*) FROM data GROUP BY s COLLATE NOCASE",
        "SELECT * FROM (SELECT s, COUNT(*) AS c FROM data GROUP BY s) WHERE c > 1",
        "SELECT s FROM data UNION SELECT n FROM data",
        "SELECT COUNT(DISTINCT s), MAX(d), s FROM data",
        // DISTINCT keeps the order of first appearance
        "SELECT DISTINCT s FROM data",
        "SELECT DISTINCT n, flag FROM data",
        // aggregates
        "SELECT MIN(s), MAX(s), MIN(n), MAX(n), AVG(d), SUM(n), TOTAL(d), COUNT(s), COUNT(*) FROM data",
        // LIKE on identifiers with leading zeros, and comparisons that go through affinity
        "SELECT rowid, id, code FROM data WHERE id LIKE '00%5'",
        "SELECT rowid, code FROM data WHERE code LIKE '007%'",
        "SELECT rowid FROM data WHERE code = '0070'",
        "SELECT rowid FROM data WHERE code = 0",
        "SELECT rowid FROM data WHERE n = '5'",
        "SELECT rowid FROM data WHERE n = 5.0",
        "SELECT rowid FROM data WHERE n IN (5, 7, '1000', -7)",
        "SELECT rowid FROM data WHERE d > 1 AND d < '3'",
        "SELECT rowid FROM data WHERE s = 5",
        "SELECT rowid FROM data WHERE s = '5'",
        "SELECT rowid FROM data WHERE s = '\xC3\xA9'",
        "SELECT rowid FROM data WHERE rowid = '3' OR rowid IN (1, 2.0, 2.5, 'x', NULL)",
        "SELECT rowid, s FROM data WHERE rowid IN (3, 1, 2) ORDER BY rowid DESC",
        "SELECT rowid, s FROM data WHERE rowid = 4 ORDER BY s DESC",
        "SELECT rowid, n FROM data WHERE n = (SELECT n FROM data WHERE rowid = 205)",
        // window functions
        "SELECT rowid, n, SUM(n) OVER (ORDER BY rowid ROWS 2 PRECEDING), RANK() OVER (PARTITION BY s ORDER BY d),"
        " ROW_NUMBER() OVER (ORDER BY d DESC), LAG(s) OVER (ORDER BY id) FROM data ORDER BY rowid",
        "SELECT rowid, n, typeof(n), ROW_NUMBER() OVER (PARTITION BY n ORDER BY rowid) FROM data ORDER BY rowid",
        "SELECT rowid, n, typeof(n), COUNT(*) OVER (PARTITION BY n) FROM data WHERE rowid > 200",
        // orders the table delivers itself, orders it leaves to SQLite
        "SELECT rowid, s, n FROM data ORDER BY n, s DESC",
        "SELECT rowid, n, typeof(n) FROM data WHERE rowid > 200 ORDER BY n",
        "SELECT n, typeof(n), group_concat(rowid) FROM data WHERE rowid > 200 GROUP BY n",
        "SELECT rowid, s FROM data ORDER BY s COLLATE NOCASE",
        "SELECT rowid, s FROM data ORDER BY s LIMIT 7",
        "SELECT rowid, d FROM data ORDER BY d DESC LIMIT 5 OFFSET 3",
        "SELECT rowid, id FROM data ORDER BY rowid DESC",
        "SELECT id, day, flag FROM data ORDER BY day, flag DESC, id",
        "SELECT rowid FROM data ORDER BY length(s), rowid",
    };
    // ORDER BY on every column, both ways: ties keep row order, as SQLite's sorter keeps them.
    for (const std::string& column : kHeaders) {
        // The rowid in the output is what makes the order of ties visible. flag, for instance, has
        // just two values over 260 rows, so nearly the whole result is decided by ties.
        queries.push_back("SELECT rowid, " + column + " FROM data ORDER BY " + column);
        queries.push_back("SELECT rowid, " + column + " FROM data ORDER BY " + column + " DESC");
    }
    return queries;
}

void expectSameAsCopy(const TabularDataset& dataset, const ReferenceCopy& copy) {
    SQLiteQueryEngine engine;
    for (const std::string& query : equivalenceQueries()) {
        SCOPED_TRACE(query);
        const SQLQueryResult expected = copy.run(query);
        // Two empty results would agree without proving anything. A query that fails to compile on
        // the copy ends here too, because run then returns no rows.
        ASSERT_FALSE(expected.rows.empty());
        // The cap lies far above the largest possible result, a self-join of 260 by 260 or 67600
        // rows, so truncated must stay false.
        const SQLQueryResult actual = engine.execute(query, dataset, 1000000);
        EXPECT_EQ(actual.columns, expected.columns);
        EXPECT_EQ(actual.rows, expected.rows);
        EXPECT_FALSE(actual.truncated);
    }
}
}  // namespace

TEST(SQLiteDatasetTable, DeclaresTheTypesTheTestsRelyOn) {
    TempDir dir;
    DatasetPtr dataset = withSampledTypes(loadFixture(dir, "data.csv", fixtureCsv()));
    // The other tests mean little unless n and d really are numeric columns that meet text. If a
    // change to the fixture or to type inference shifts a type, this test names the cause
    // directly.
    EXPECT_EQ(SQLiteQueryEngine().execute("SELECT type FROM pragma_table_info('data') ORDER BY cid", *dataset, 10).rows,
              (Rows{{"TEXT"}, {"INTEGER"}, {"REAL"}, {"TEXT"}, {"TEXT"}, {"TEXT"}, {"TEXT"}}));
    EXPECT_EQ(dataset->columnTypes.front(), ColumnType::idLeadingZero);
}

TEST(SQLiteDatasetTable, DelimitedRowsAnswerAsTheCopy) {
    TempDir dir;
    DatasetPtr dataset = withSampledTypes(loadFixture(dir, "data.csv", fixtureCsv()));
    // The copy reads its cells through dataset.row from the same dataset the engine queries, so
    // any difference lies in the query path and not in the loading. The temporary copy lives until
    // the call returns.
    expectSameAsCopy(*dataset, ReferenceCopy(*dataset));
}

TEST(SQLiteDatasetTable, JsonRowsAnswerAsTheCopy) {
    TempDir dir;
    DatasetPtr dataset = withSampledTypes(loadFixture(dir, "data.jsonl", fixtureJsonLines()));
    expectSameAsCopy(*dataset, ReferenceCopy(*dataset));
}

TEST(SQLiteDatasetTable, RowCacheNeitherUsedNorChangesAnAnswer) {
    TempDir dir;
    for (const auto& [name, bytes] :
         {std::pair{"data.csv", fixtureCsv()}, std::pair{"data.jsonl", fixtureJsonLines()}}) {
        SCOPED_TRACE(name);
        // Each format gets a newly loaded dataset so that the first query meets an empty row
        // cache. The equivalence tests can't show this case, as building their copy calls row for
        // every index beforehand.
        DatasetPtr dataset = withSampledTypes(loadFixture(dir, name, bytes));
        const std::string query = "SELECT s, n, d, COUNT(*), group_concat(id) FROM data GROUP BY s, n, d ORDER BY 5";
        SQLQueryResult cold = SQLiteQueryEngine().execute(query, *dataset, 1000);
        EXPECT_EQ(dataset->cachedRowCount(), 0) << "queries read the bytes, not the decoded rows";
        // Asks for every row just to fill the cache; the assertion after it makes sure the second
        // query really runs with cached rows present.
        for (std::int64_t row = 0; row < dataset->rowCount(); ++row) dataset->row(row);
        ASSERT_GT(dataset->cachedRowCount(), 0);
        SQLQueryResult warm = SQLiteQueryEngine().execute(query, *dataset, 1000);
        // The results are compared whole, and the run time is the one field that may differ
        // between two correct runs.
        cold.executionTimeMs = warm.executionTimeMs = 0;
        EXPECT_EQ(warm, cold);
    }
}

TEST(SQLiteDatasetTable, QueriesRunAtOnceOnOneDataset) {
    std::string csv = "id,carrier,qty\n";
    for (int i = 0; i < 20000; ++i) {
        csv += std::to_string(i) + "," + (i % 3 ? "DHL" : "UPS") + "," + std::to_string(i % 97) + "\n";
    }
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "data.csv", csv);
    // The LIMIT 20 query is sensitive to scan order: well over a hundred rows share qty 96 and
    // carrier DHL, so all twenty ids it returns are tied on both sort keys.
    const std::vector<std::string> queries = {
        "SELECT carrier, SUM(qty), COUNT(*) FROM data GROUP BY carrier",
        "SELECT COUNT(*) FROM data a JOIN data b ON a.id = b.qty",
        "SELECT id FROM data ORDER BY qty DESC, carrier LIMIT 20",
        "SELECT qty, COUNT(*) FROM data WHERE carrier = 'UPS' GROUP BY qty",
    };
    SQLiteQueryEngine engine;
    Rows expected;
    // The expected rows are collected on this thread before the others start, with the results of
    // all queries joined in query order, just as runAll joins them.
    for (const std::string& query : queries) {
        for (auto& row : engine.execute(query, *dataset, 100000).rows) expected.push_back(row);
    }
    // Everything is captured by reference, so both threads share one engine and one dataset. The
    // rows are cleared at the start of each round, which means only the last of the three rounds
    // is compared.
    const auto runAll = [&] {
        Rows rows;
        for (int round = 0; round < 3; ++round) {
            rows.clear();
            for (const std::string& query : queries) {
                for (auto& row : engine.execute(query, *dataset, 100000).rows) rows.push_back(row);
            }
        }
        return rows;
    };
    // The async policy is needed: with the default one the work may be put off until get, and the
    // two runs would then follow each other.
    std::future<Rows> first = std::async(std::launch::async, runAll);
    std::future<Rows> second = std::async(std::launch::async, runAll);
    EXPECT_EQ(first.get(), expected);
    EXPECT_EQ(second.get(), expected);
}

TEST(SQLiteDatasetTable, ColumnsPastTheSixtyThirdAreRead) {
    // SQLite reports the use of columns from the 64th on as one flag; they must still be read.
    std::string header;
    std::string row;
    for (int i = 0; i < 70; ++i) {
        header += (i ? ",c" : "c") + std::to_string(i);
        row += (i ? ",v" : "v") + std::to_string(i);
    }
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "wide.csv", header + "\n" + row + "\n");
    // c62 is the last column with a flag of its own and c63 the first to share one, so both sides
    // of the boundary are read, along with an early column and the last.
    EXPECT_EQ(SQLiteQueryEngine().execute("SELECT c2, c62, c63, c69 FROM data", *dataset, 10).rows,
              (Rows{{"v2", "v62", "v63", "v69"}}));
    // Here no column with its own flag is used at all; the shared flag alone has to bring in c69.
    EXPECT_EQ(SQLiteQueryEngine().execute("SELECT c69 FROM data", *dataset, 10).rows, (Rows{{"v69"}}));
}
