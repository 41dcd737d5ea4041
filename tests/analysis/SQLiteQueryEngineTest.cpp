// Read-only SQL over real files in a real in-memory SQLite database: the gate, the table schema,
// value binding, the row cap, error texts, and the connection refusing every way to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "analysis/AnalysisFixtures.h"
#include "analysis/sql/SQLiteQueryEngine.h"

namespace {
using Rows = std::vector<std::vector<std::string>>;

struct SqlFixture {
    // Must be declared before dataset: members are built in this order, and the dataset's
    // initializer already loads its file through dir. On destruction the order reverses, so the
    // dataset goes before its directory.
    TempDir dir;
    DatasetPtr dataset;
    explicit SqlFixture(std::string_view csv) : dataset(withSampledTypes(loadFixture(dir, "data.csv", csv))) {}

    SQLQueryResult run(std::string_view sql, std::int64_t cap = 1000) const {
        // A new engine for each call, so no test can lean on state left in an engine by an earlier
        // query.
        return SQLiteQueryEngine().execute(sql, *dataset, cap);
    }
    // The user-facing text of the error `sql` fails with, or "no error".
    std::string errorOf(std::string_view sql) const {
        // The result is dropped, since only the failure matters. Any exception of another type
        // passes through and fails the test.
        try {
            run(sql);
        } catch (const SQLiteQueryError& error) {
            return error.what();
        }
        return "no error";
    }
};

// This text lacks the "SQL Error: " prefix that SQLite's own messages carry here, so a comparison
// with it also shows that the gate did the refusing and not the database.
constexpr const char* kReadOnly = "Only read-only SELECT / WITH / EXPLAIN queries are permitted.";
}  // namespace

TEST(SQLiteQueryEngine, RunsAQueryOverTheTableData) {
    SqlFixture f("carrier,qty\nDHL,1\nUPS,2\nDHL,3\n");
    SQLQueryResult result = f.run("SELECT carrier, SUM(qty) AS total FROM data GROUP BY carrier ORDER BY carrier");
    EXPECT_EQ(result.columns, (std::vector<std::string>{"carrier", "total"}));
    // The total for DHL is 1 + 3. It reads "4" and not "4.0" because qty is an integer column and
    // SUM over integers stays an integer.
    EXPECT_EQ(result.rows, (Rows{{"DHL", "4"}, {"UPS", "2"}}));
    EXPECT_EQ(result.rowCount(), 2);
    EXPECT_FALSE(result.truncated);
    EXPECT_GT(result.executionTimeMs, 0.0);
}

TEST(SQLiteQueryEngine, ReadOnlyGateAndEmptyText) {
    SqlFixture f("a\n1\n");
    EXPECT_EQ(f.errorOf(" \n\t \r\n"), "SQL Error: Query cannot be empty.");
    EXPECT_EQ(f.run("  select count(*) from data").rows, (Rows{{"1"}}));
    EXPECT_EQ(f.run("explain select 1").columns.front(), "addr");
    // A leading comment is refused even when a SELECT follows it, so the query must open with a
    // permitted keyword, apart from blanks and letter case.
    for (const char* refused : {"DELETE FROM data", "PRAGMA query_only = OFF", "-- note\nSELECT 1", "/* c */ SELECT 1",
                                "ATTACH 'x.db' AS x", "VACUUM INTO 'x.db'"}) {
        EXPECT_EQ(f.errorOf(refused), kReadOnly) << refused;
    }
    SQLiteQueryError error = SQLiteQueryError::readOnlyViolation();
    EXPECT_EQ(error.kind(), SQLiteQueryError::Kind::readOnlyViolation);
    EXPECT_STREQ(SQLiteQueryError::openFailed("boom").what(), "SQLite open failed: boom");
}

TEST(SQLiteQueryEngine, WritesPastTheGateFailInsideSQLite) {
    SqlFixture f("a\n1\n");
    // Both statements open with WITH and so pass the gate; the prefix in the message shows that
    // the refusal comes from SQLite itself.
    EXPECT_EQ(f.errorOf("WITH x AS (SELECT 1) DELETE FROM data"), "SQL Error: attempt to write a readonly database");
    EXPECT_EQ(f.errorOf("WITH x AS (SELECT 1) INSERT INTO data VALUES (2)"),
              "SQL Error: attempt to write a readonly database");
    // Only the first statement runs: the DELETE after it is never compiled.
    EXPECT_EQ(f.run("SELECT COUNT(*) FROM data; DELETE FROM data").rows, (Rows{{"1"}}));
    EXPECT_EQ(f.errorOf("SELECT * FROM x"), "SQL Error: no such table: x");
    // The misspelled keyword never gets as far as SQLite, while the correctly spelled but
    // incomplete query after it does and returns a syntax error.
    EXPECT_EQ(f.errorOf("SELEC 1"), kReadOnly);
    EXPECT_EQ(f.errorOf("SELECT FROM"), "SQL Error: near \"FROM\": syntax error");
}

TEST(SQLiteQueryEngine, NothingTheUserTypesReachesAFile) {
    SqlFixture f("a\n1\n");
    const std::string target = (f.dir.path() / "leak.db").string();
    // Extension loading is refused, and the shell's file functions do not exist on this connection.
    EXPECT_EQ(f.errorOf("SELECT load_extension('" + target + "')"),
              "SQL Error: not authorized to use function: load_extension");
    EXPECT_EQ(f.errorOf("SELECT writefile('" + target + "', 'x')"), "SQL Error: no such function: writefile");
    EXPECT_EQ(f.errorOf("SELECT readfile('/etc/passwd')"), "SQL Error: no such function: readfile");
    // ATTACH can only follow the first statement (never run) or be explained (refused at compile time).
    EXPECT_EQ(f.run("WITH x AS (SELECT 1) SELECT * FROM x; ATTACH '" + target + "' AS leak").rows, (Rows{{"1"}}));
    // EXPLAIN gets these past the gate, so the refusal has to happen while the explained statement
    // is being compiled.
    EXPECT_EQ(f.errorOf("EXPLAIN ATTACH '" + target + "' AS leak"), "SQL Error: not authorized");
    EXPECT_EQ(f.errorOf("EXPLAIN PRAGMA query_only = OFF"), "SQL Error: not authorized");
    EXPECT_EQ(f.run("SELECT COUNT(*) FROM pragma_table_info('data')").rows, (Rows{{"1"}})) << "reading pragmas is fine";
    // Comes last so that it covers all the attempts above that name the target path.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(SQLiteQueryEngine, ColumnNamesAreTrimmedFilledAndMadeUnique) {
    // The count behind a suffix ignores case and surrounding blanks: " NAME\n" is the third name
    // after "Name" and "name", hence NAME_3. An empty header takes its position, counted from 1.
    // The accented pair shows that case is ignored beyond ASCII too, although SQLite itself folds
    // only ASCII letters.
    EXPECT_EQ(
        SQLiteQueryEngine::tableColumnNames({"Name", "name", "", " NAME\n", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}),
        (std::vector<std::string>{"Name", "name_2", "col_3", "NAME_3", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9_2"}));
    SqlFixture f("Name,name,,\"a\"\"b\"\n1,2,3,4\n");
    EXPECT_EQ(f.run("SELECT name FROM pragma_table_info('data') ORDER BY cid").rows,
              (Rows{{"Name"}, {"name_2"}, {"col_3"}, {"a\"b"}}));
    EXPECT_EQ(f.run("SELECT \"a\"\"b\", col_3 FROM data").rows, (Rows{{"4", "3"}}));

    // A header spelled like a generated suffix keeps its name; the repeat takes the next free one.
    SqlFixture collision("a,A,A_2\n1,2,3\n");
    // The second header would become A_2, but the third already has that name, so it moves on to
    // A_3. The values prove that each name still leads to its own column.
    EXPECT_EQ(collision.run("SELECT a, A_3, A_2 FROM data").rows, (Rows{{"1", "2", "3"}}));
}

TEST(SQLiteQueryEngine, RepeatedHeadersAlwaysGetUniqueNames) {
    // Every list of four headers from names that collide in every way: repeats in any case, names
    // spelled like a repeat's suffix, empty headers next to a literal col_N, blanks around names.
    const std::vector<std::string> alphabet = {"a", "A", "a_2", "A_2", "a_3", "", "col_1", " a", "b"};
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::vector<std::vector<std::string>> sampled;
    // Each code is read as four base-9 digits, lowest first, so the loop covers all 6561 lists.
    // Code 10, for example, has the digits 1, 1, 0, 0 and gives A, A, a, a.
    for (int code = 0; code < 9 * 9 * 9 * 9; ++code) {
        std::vector<std::string> headers;
        for (int digit = code; headers.size() < 4; digit /= 9)
            headers.push_back(alphabet[static_cast<std::size_t>(digit % 9)]);
        const std::vector<std::string> names = SQLiteQueryEngine::tableColumnNames(headers);
        std::set<std::string> seen;
        std::map<std::string, int> occurrences;  // the simple rule: the n-th repeat gets _n
        bool simpleRuleCollides = false;
        std::vector<std::string> simple;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            // Repeats the trimming and filling by hand. " a" is the only entry of the alphabet
            // with blanks around it, so a single comparison is enough.
            std::string base = headers[i] == " a"   ? "a"
                               : headers[i].empty() ? "col_" + std::to_string(i + 1)
                                                    : headers[i];
            const int n = ++occurrences[lower(base)];
            simple.push_back(n > 1 ? base + "_" + std::to_string(n) : base);
            if (n == 1) {
                EXPECT_EQ(names[i], base) << "a first occurrence keeps its name";
            }
        }
        // The simple rule breaks for a, A, A_2, b: the second name becomes A_2 and meets the
        // literal one. For such lists only uniqueness and the names of first occurrences are
        // checked.
        for (const std::string& name : simple) simpleRuleCollides |= !seen.insert(lower(name)).second;
        seen.clear();
        for (const std::string& name : names) EXPECT_TRUE(seen.insert(lower(name)).second) << name << " repeats";
        if (!simpleRuleCollides) {
            EXPECT_EQ(names, simple) << "without a collision the names are the usual ones";
        } else if (code % 31 == 0) {
            // Building a table for every colliding list would be slow, so about one in 31 is kept.
            // The size check at the end of the test guards against a sample that has shrunk to
            // almost nothing.
            sampled.push_back(headers);
        }
    }
    // Some of the colliding lists as real tables: SQLite accepts them and each column answers.
    TempDir dir;
    for (const std::vector<std::string>& headers : sampled) {
        std::string csv;
        for (std::size_t i = 0; i < headers.size(); ++i) csv += (i ? "," : "") + headers[i];
        DatasetPtr dataset = loadFixture(dir, "names.csv", csv + "\n1,2,3,4\n");
        const std::vector<std::string> names = SQLiteQueryEngine::tableColumnNames(dataset->headers);
        std::string select = "SELECT ";
        for (std::size_t i = 0; i < names.size(); ++i) select += (i ? ", \"" : "\"") + names[i] + "\"";
        // Each column holds its own position, so a name that led to the wrong column would show up
        // as a wrong digit.
        EXPECT_EQ(SQLiteQueryEngine().execute(select + " FROM data", *dataset, 10).rows, (Rows{{"1", "2", "3", "4"}}))
            << csv;
    }
    EXPECT_GT(sampled.size(), 20u);
}

TEST(SQLiteQueryEngine, ValuesAreBoundByColumnType) {
    // Typed by the first 200 rows alone, so the odd values after them meet a column type they do
    // not fit.
    std::string csv = "n,d,id,s\n";
    for (int i = 0; i < 200; ++i) csv += std::to_string(i) + ",1.5,007,s\n";
    csv += "1x,abc,008,x\n-7,-1e3,,y\n+5,0x1p4,009,\n12.5,nan,010,z\n99999999999999999999,,011,7\n";
    SqlFixture f(csv);
    EXPECT_EQ(f.run("SELECT type FROM pragma_table_info('data') ORDER BY cid").rows,
              (Rows{{"INTEGER"}, {"REAL"}, {"TEXT"}, {"TEXT"}}));
    // LIMIT -1 means no limit; SQLite takes an OFFSET only together with a LIMIT. The offset skips
    // the 200 regular rows, leaving the five odd ones. The hexadecimal 0x1p4 is 1 times 2 to the
    // 4th, hence 16.0.
    EXPECT_EQ(f.run("SELECT typeof(n), n, typeof(d), d, typeof(id), id, typeof(s) FROM data LIMIT -1 OFFSET 200").rows,
              (Rows{{"text", "1x", "text", "abc", "text", "008", "text"},
                    {"integer", "-7", "real", "-1000.0", "null", "", "text"},
                    {"integer", "5", "real", "16.0", "text", "009", "null"},
                    {"real", "12.5", "text", "nan", "text", "010", "text"},
                    {"real", "1.0e+20", "null", "", "text", "011", "text"}}))
        << "12.5 and the 64-bit overflow are bound as text and converted by the INTEGER affinity; "
           "nan stays text because SQLite would store a NaN double as NULL";
}

TEST(SQLiteQueryEngine, QuotedFieldsAndShortRowsLoadAsTheirCells) {
    // The short row has NULL in its missing columns, which typeof reveals although the values read
    // as empty, and the fourth cell of the last row is dropped.
    SqlFixture f("a,b,c\n\"x,1\",\"say \"\"hi\"\"\",\"multi\nline\"\nshort\nq,r,s,extra\n");
    EXPECT_EQ(f.run("SELECT a, b, c, typeof(c) FROM data").rows,
              (Rows{{"x,1", "say \"hi\"", "multi\nline", "text"}, {"short", "", "", "null"}, {"q", "r", "s", "text"}}));
}

TEST(SQLiteQueryEngine, RowCapSetsTruncatedOnlyWhenARowIsLeftOver) {
    SqlFixture f("a\n1\n2\n3\n");
    SQLQueryResult capped = f.run("SELECT a FROM data", 2);
    EXPECT_EQ(capped.rows, (Rows{{"1"}, {"2"}}));
    EXPECT_TRUE(capped.truncated);
    // As many rows as the cap allows, with none left over: reaching the cap alone must not set
    // truncated.
    SQLQueryResult exact = f.run("SELECT a FROM data LIMIT 2", 2);
    EXPECT_EQ(exact.rowCount(), 2);
    EXPECT_FALSE(exact.truncated);
    // A negative cap acts like zero. The column names are still reported, although no row is
    // returned.
    for (std::int64_t cap : {0, -5}) {
        SQLQueryResult none = f.run("SELECT a FROM data", cap);
        EXPECT_EQ(none.rowCount(), 0);
        EXPECT_TRUE(none.truncated);
        EXPECT_EQ(none.columns, (std::vector<std::string>{"a"}));
    }
    // Even with a cap of 0 the engine has to find out whether a row exists before it sets
    // truncated.
    EXPECT_FALSE(f.run("SELECT a FROM data WHERE a > 9", 0).truncated);
}

TEST(SQLiteQueryEngine, NullAndEmptyTextBothReadAsEmpty) {
    SqlFixture f("a\n1\n");
    EXPECT_EQ(f.run("SELECT NULL, '', 2.50, 1e300 * 1e300").rows, (Rows{{"", "", "2.5", "Inf"}}));
}

TEST(SQLiteQueryEngine, EachCallSeesOnlyItsOwnDataset) {
    SqlFixture first("a\n1\n2\n");
    SqlFixture second("b\n9\n");
    SQLiteQueryEngine engine;
    // One engine serves both datasets in turn; the second query must find the table with column b
    // and not the one from the call before.
    EXPECT_EQ(engine.execute("SELECT COUNT(*) FROM data", *first.dataset, 10).rows, (Rows{{"2"}}));
    EXPECT_EQ(engine.execute("SELECT * FROM data", *second.dataset, 10).rows, (Rows{{"9"}}));
    EXPECT_EQ(first.errorOf("SELECT b FROM data"), "SQL Error: no such column: b");
}

TEST(SQLiteQueryEngine, DatasetWithoutColumnsIsRejectedBySQLite) {
    DatasetPtr dataset = headerlessDataset("x\n");
    try {
        // The query never touches the table, yet it fails, because the table is defined first and
        // a dataset without headers leaves the column list empty.
        SQLiteQueryEngine().execute("SELECT 1", *dataset, 10);
        FAIL() << "an empty table definition must not be accepted";
    } catch (const SQLiteQueryError& error) {
        EXPECT_EQ(error.kind(), SQLiteQueryError::Kind::executionFailed);
        EXPECT_STREQ(error.what(), "SQL Error: near \")\": syntax error");
    }
}
