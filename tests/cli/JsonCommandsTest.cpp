// gridwren-cli info, row and rows over JSON Lines and JSON array files, run as a real process.
#include <gtest/gtest.h>

#include "support/CliRunner.h"
#include "support/TempDir.h"

// Feeds JSON Lines and JSON array files to the CLI and checks that they come out as tables, in the
// same form as CSV input. Objects become rows and the keys of all objects together become the
// columns, with an empty cell where an object lacks a key. Each call starts a new process that
// loads the file again.
TEST(CliJson, JsonLinesInfoRowAndRows) {
    TempDir dir;
    const std::string file = dir.write("events.jsonl", "{\"id\":\"007\",\"n\":1.0}\n\n{\"n\":2,\"tag\":\"a/b\"}\n");
    CliResult info = runCli({"info", file});
    ASSERT_EQ(info.status, 0) << info.err;
    // The 42 bytes are those of the file as written: 21 for the first line, 1 for the blank one
    // and 20 for the last. The blank line adds no row.
    EXPECT_NE(info.out.find(
                  R"json("fileName":"events.jsonl","format":"jsonl","delimiter":",","headers":["id","n","tag"],)json"
                  R"json("columnTypes":["ID (Zero-Preserved)","Int","String"],"rowCount":2,"columnCount":3,)json"
                  R"json("fileSizeBytes":42,)json"),
              std::string::npos)
        << info.out;
    // The number 1.0 is shown as 1, which fits its column type Int, while the string "007" keeps
    // its zeros.
    EXPECT_EQ(runCli({"row", file, "0"}).out, "[\"007\",\"1\",\"\"]\n");
    EXPECT_EQ(runCli({"row", file, "2"}).out, "[]\n");
    EXPECT_EQ(runCli({"rows", file, "--offset", "1"}).out, "{\"row\":1,\"cells\":[\"\",\"2\",\"a\\/b\"]}\n");
}

TEST(CliJson, JsonArrayInfoAndRows) {
    TempDir dir;
    // The key b comes first here, but the columns are ordered a, b. The bare 7 is no object and is
    // skipped.
    const std::string file = dir.write("list.json", "[ {\"b\": [1, 2], \"a\": true}, 7, {\"a\": false} ]");
    CliResult info = runCli({"info", file});
    ASSERT_EQ(info.status, 0) << info.err;
    // The size is that of the rewritten lines: {"a":true,"b":[1,2]} LF {"a":false} LF.
    EXPECT_NE(
        info.out.find(R"json("format":"json","delimiter":",","headers":["a","b"],"columnTypes":["Bool","String"],)json"
                      R"json("rowCount":2,"columnCount":2,"fileSizeBytes":33,)json"),
        std::string::npos)
        << info.out;
    // The row numbers run on without a gap for the skipped 7, and the nested array becomes one
    // cell of compact JSON text.
    EXPECT_EQ(runCli({"rows", file}).out,
              "{\"row\":0,\"cells\":[\"true\",\"[1,2]\"]}\n{\"row\":1,\"cells\":[\"false\",\"\"]}\n");
}

TEST(CliJson, LoadErrorsGoToStandardError) {
    TempDir dir;
    CliResult lines = runCli({"info", dir.write("bad.jsonl", "nope\n")});
    EXPECT_EQ(lines.status, 1);
    EXPECT_EQ(lines.err, "Unable to parse file: No valid JSON objects found in JSONL file.\n");
    EXPECT_EQ(lines.out, "");
    // The array is valid JSON but has no object to make a row from, so loading fails before the
    // row index matters.
    CliResult array = runCli({"row", dir.write("bad.json", "[1, 2]"), "0"});
    EXPECT_EQ(array.status, 1);
    EXPECT_EQ(array.err, "Unable to parse file: JSON array contains no object elements.\n");
    CliResult broken = runCli({"rows", dir.write("broken.json", "[{\"a\":1}")});
    EXPECT_EQ(broken.status, 1);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the parser's own wording open.
    EXPECT_EQ(broken.err.rfind("Unable to parse file: Invalid JSON: ", 0), 0u) << broken.err;
}
