// gridwren-cli sql, diff and export, run as a real process: output documents, exit codes, error lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace {
// A path as the CLI prints it inside a JSON string.
std::string jsonPath(const std::filesystem::path& path) {
    // Slashes are the only characters escaped here: /tmp/a.csv becomes \/tmp\/a.csv inside the
    // quotes. Paths given to this helper must therefore hold no quote, backslash or control
    // character, or the expected text would not be valid JSON.
    std::string quoted = "\"";
    for (char c : path.string()) {
        if (c == '/') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// `document` with the value of its last member (a timing) replaced by 0, for exact comparison.
std::string withoutTiming(std::string document) {
    // The timing is a number and the last member, so the last colon is the one before it:
    // "executionTimeMs":12.5} becomes "executionTimeMs":0}. The closing brace and newline are cut
    // with the number and put back, so the comparison does not cover them. Without a colon, npos +
    // 1 wraps to 0 and only "0}\n" is returned, which fails the comparison.
    const std::size_t colon = document.rfind(':');
    return document.substr(0, colon + 1) + "0}\n";
}
}  // namespace

TEST(CliAnalysis, SqlPrintsTheResultDocument) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "carrier,qty\nDHL,1\nUPS,\nDHL,3\n");
    CliResult result = runCli({"sql", file, "SELECT carrier, SUM(qty) FROM data GROUP BY carrier ORDER BY 1"});
    ASSERT_EQ(result.status, 0) << result.err;
    // DHL sums 1 + 3 to 4, while the empty UPS quantity stays an empty string instead of becoming
    // 0. Numbers arrive as JSON strings, and rowCount counts the two groups, not the three input
    // rows.
    EXPECT_EQ(withoutTiming(result.out),
              "{\"columns\":[\"carrier\",\"SUM(qty)\"],\"rows\":[[\"DHL\",\"4\"],[\"UPS\",\"\"]],\"rowCount\":2,"
              "\"truncated\":false,\"executionTimeMs\":0}\n");

    // The file has three rows, so a cap of 1 leaves some out: rowCount then gives the rows printed
    // and truncated turns true.
    CliResult capped = runCli({"sql", file, "SELECT qty FROM data", "--max-rows", "1"});
    EXPECT_NE(capped.out.find("\"rows\":[[\"1\"]],\"rowCount\":1,\"truncated\":true"), std::string::npos) << capped.out;
}

TEST(CliAnalysis, SqlErrorsAndUsage) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "a\n1\n");
    // The refusal of DELETE comes without the "SQL Error: " prefix that the other two messages
    // carry, so each text is compared whole.
    const std::pair<const char*, const char*> failures[] = {
        {"SELECT * FROM x", "SQL Error: no such table: x\n"},
        {"DELETE FROM data", "Only read-only SELECT / WITH / EXPLAIN queries are permitted.\n"},
        {"  ", "SQL Error: Query cannot be empty.\n"},
    };
    for (const auto& [query, error] : failures) {
        CliResult result = runCli({"sql", file, query});
        EXPECT_EQ(result.status, 1) << query;
        EXPECT_EQ(result.err, error);
        EXPECT_EQ(result.out, "");
    }
    // Status 2 marks a faulty command line, here a missing query and then a row cap that is not a
    // number; the failed queries above gave status 1.
    EXPECT_EQ(runCli({"sql", file}).status, 2);
    EXPECT_EQ(runCli({"sql", file, "SELECT 1", "--max-rows", "many"}).status, 2);
    // The message stands without the path here, whereas info puts the path in front of the same
    // text.
    EXPECT_EQ(runCli({"sql", (dir.path() / "none.csv").string(), "SELECT 1"}).err, "No such file or directory\n");
}

TEST(CliAnalysis, SqlTimeoutInterruptsARunawayQuery) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "a\n1\n");
    const std::string endless =
        "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT COUNT(*) FROM r";
    // The recursion has no end condition, so only the time limit can stop this query. The value
    // 0.2 also shows that fractions of a second are accepted.
    CliResult stopped = runCli({"sql", file, endless, "--timeout", "0.2"});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_EQ(stopped.err, "SQL Error: interrupted\n");
    EXPECT_EQ(stopped.out, "");

    // A limit that is not reached must leave the result and the status as they are.
    CliResult quick = runCli({"sql", file, "SELECT a FROM data", "--timeout", "30"});
    EXPECT_EQ(quick.status, 0) << quick.err;
    EXPECT_NE(quick.out.find("\"rows\":[[\"1\"]]"), std::string::npos) << quick.out;
    // The whole argument has to be a number, so "1s" fails despite its leading digit. "nan" needs
    // its own case because every ordering comparison with it is false, so a plain test for values
    // below zero would let it through.
    for (const char* bad : {"soon", "-1", "", "1s", "nan"}) {
        EXPECT_EQ(runCli({"sql", file, "SELECT 1", "--timeout", bad}).status, 2) << bad;
    }
    EXPECT_NE(runCli({"--help"}).out.find("sql FILE QUERY [--max-rows N] [--timeout SECONDS]"), std::string::npos);
}

TEST(CliAnalysis, DiffPrintsItemsWithAbsentRowsAsNull) {
    TempDir dir;
    const std::string left = dir.write("l.csv", "id,qty\n1,5\n2,7\n");
    const std::string right = dir.write("r.csv", "id,qty\n2,8\n3,1\n");
    CliResult result = runCli({"diff", left, right, "--key", "id"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Key 1 exists only on the left, key 3 only on the right, and key 2 on both sides with qty
    // going from 7 to 8. Only the changed column is listed in cellChanges, and an absent side is
    // null, which keeps it distinct from an empty row.
    EXPECT_EQ(withoutTiming(result.out),
              "{\"headers\":[\"id\",\"qty\"],\"keyColumnName\":\"id\",\"items\":["
              "{\"id\":\"removed::1\",\"key\":\"1\",\"kind\":\"removed\",\"leftRow\":[\"1\",\"5\"],\"rightRow\":null,"
              "\"cellChanges\":[]},"
              "{\"id\":\"modified::2\",\"key\":\"2\",\"kind\":\"modified\",\"leftRow\":[\"2\",\"7\"],\"rightRow\":["
              "\"2\",\"8\"],"
              "\"cellChanges\":[{\"columnName\":\"qty\",\"oldValue\":\"7\",\"newValue\":\"8\"}]},"
              "{\"id\":\"added::3\",\"key\":\"3\",\"kind\":\"added\",\"leftRow\":null,\"rightRow\":[\"3\",\"1\"],"
              "\"cellChanges\":[]}],"
              "\"addedCount\":1,\"removedCount\":1,\"modifiedCount\":1,\"unchangedCount\":0,\"durationMs\":0}\n");
    EXPECT_NE(runCli({"diff", left, right, "--key", "qty"}).out.find("\"keyColumnName\":\"qty\""), std::string::npos);
    EXPECT_EQ(runCli({"diff", left}).status, 2);
    // No --key is given, yet the status is 1 and not 2: the option may be left out, and the
    // failure comes from loading the empty file.
    CliResult empty = runCli({"diff", left, dir.write("e.csv", "")});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "The selected file is empty.\n");
}

TEST(CliAnalysis, ExportWritesOneFileOrNumberedChunks) {
    TempDir dir;
    const std::string file = dir.write("orders.csv", "id,v\n1,=x\n2,-3\n3,@y\n");
    const auto single = dir.path() / "out.csv";
    CliResult result = runCli({"export", file, "--output", single.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "{\"files\":[" + jsonPath(single) + "],\"rows\":3}\n");
    // An apostrophe goes before =x and @y so that a spreadsheet shows them as text. The value -3
    // also starts with a character that can open a formula, but it is a plain number and stays
    // unchanged.
    EXPECT_EQ(readFile(single), "id,v\n1,'=x\n2,-3\n3,'@y\n");

    // This writes to the path of the previous export, so an existing file must be replaced without
    // complaint.
    ASSERT_EQ(runCli({"export", file, "--output", single.string(), "--no-formula-protection", "--format", "jsonl",
                      "--sort", "0", "--descending"})
                  .status,
              0);
    // The descending sort moves id 1 away from the top, so the line is looked for anywhere in the
    // file; its =x has no apostrophe.
    EXPECT_NE(readFile(single).find("{\"id\":\"1\",\"v\":\"=x\"}\n"), std::string::npos);

    const auto folder = dir.path() / "parts";
    // With --chunk-size the output path names a folder, which does not exist yet and is created by
    // the command. Three rows in chunks of 2 give files of 2 and 1 rows, named after the source
    // file.
    CliResult chunks = runCli({"export", file, "--output", folder.string(), "--chunk-size", "2"});
    ASSERT_EQ(chunks.status, 0) << chunks.err;
    EXPECT_EQ(chunks.out, "{\"files\":[" + jsonPath(folder / "orders_part001.csv") + "," +
                              jsonPath(folder / "orders_part002.csv") + "],\"rows\":3}\n");
    // Each chunk must be usable alone, so the second one repeats the header before its single row.
    EXPECT_EQ(readFile(folder / "orders_part002.csv"), "id,v\n3,'@y\n");
    // A chunk size of 5 holds all three rows, but the file still gets its number. The folder now
    // exists already, which must not be an error.
    ASSERT_EQ(runCli({"export", file, "--output", folder.string(), "--chunk-size", "5", "--base-name", "all",
                      "--format", "jsonl"})
                  .status,
              0);
    EXPECT_TRUE(std::filesystem::exists(folder / "all_part001.jsonl"));
}

TEST(CliAnalysis, ExportErrorsAndUsage) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "a\n1\n");
    const std::string out = (dir.path() / "o.csv").string();
    // The parent folder of a single output file is not created, unlike the folder for chunks.
    CliResult missingFolder = runCli({"export", file, "--output", (dir.path() / "no" / "o.csv").string()});
    EXPECT_EQ(missingFolder.status, 1);
    EXPECT_EQ(missingFolder.err, "No such file or directory\n");
    EXPECT_EQ(runCli({"export", file}).status, 2) << "--output is required";
    EXPECT_EQ(runCli({"export", file, "--output", out, "--format", "xlsx"}).status, 2);
    // A base name has a use only for chunks, so giving it without --chunk-size is a usage error.
    EXPECT_EQ(runCli({"export", file, "--output", out, "--base-name", "x"}).status, 2);
    EXPECT_EQ(runCli({"export", file, "--output", out, "--chunk-size", "two"}).status, 2);
    // The rejected commands above named this path, and none of them may have created it.
    EXPECT_FALSE(std::filesystem::exists(out));
}
