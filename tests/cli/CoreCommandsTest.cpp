// gridwren-cli info, row, rows and sample, run as a real process.
#include <gtest/gtest.h>

#include "support/CliRunner.h"
#include "support/TempDir.h"

// Loads small files through the CLI in a new process for each call and compares what reaches
// standard output, standard error and the exit status. Status 0 is success, 1 a failure while
// working on a file and 2 a faulty command line. Each test keeps its files in its own temporary
// folder, so the tests share no state.
TEST(CliCore, InfoDescribesTheLoadedFile) {
    TempDir dir;
    const std::string file = dir.write("orders.csv", "id,name\n007,Ann\n010,\"B, C\"\n");
    CliResult result = runCli({"info", file});
    ASSERT_EQ(result.status, 0) << result.err;
    // The 27 bytes are 8 for the header line, 8 for the first row and 11 for the second, line ends
    // and quotes included. The quoted comma does not split "B, C", so there are two columns. The
    // search stops before the duration, which varies.
    EXPECT_NE(
        result.out.find(R"json("fileName":"orders.csv","format":"csv","delimiter":",","headers":["id","name"],)json"
                        R"json("columnTypes":["ID (Zero-Preserved)","String"],"rowCount":2,"columnCount":2,)json"
                        R"json("fileSizeBytes":27,"parseDurationMs":)json"),
        std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.back(), '\n');
}

TEST(CliCore, RowAndRowsPrintCells) {
    TempDir dir;
    const std::string file = dir.write("t.csv", "a,b\n1,x\n2,\"y\"\"z\"\n3,w/v\n");
    // Row indexes start at 0, so 1 is the second data row. The doubled quote of the CSV is one
    // quote in the cell, which JSON then escapes with a backslash.
    EXPECT_EQ(runCli({"row", file, "1"}).out, "[\"2\",\"y\\\"z\"]\n");
    // The -1 is read as an index and not as an option; an index outside the file prints an empty
    // array.
    EXPECT_EQ(runCli({"row", file, "-1"}).out, "[]\n");
    EXPECT_EQ(runCli({"row", file, "9"}).out, "[]\n");
    // The printed row number is the position in the file, not in the requested range.
    EXPECT_EQ(runCli({"rows", file, "--offset", "1", "--limit", "1"}).out,
              "{\"row\":1,\"cells\":[\"2\",\"y\\\"z\"]}\n");
    EXPECT_EQ(runCli({"rows", file, "--offset", "2"}).out, "{\"row\":2,\"cells\":[\"3\",\"w\\/v\"]}\n");
}

TEST(CliCore, ErrorsAndUsage) {
    TempDir dir;
    CliResult empty = runCli({"info", dir.write("e.csv", "")});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "The selected file is empty.\n");
    EXPECT_EQ(empty.out, "");

    CliResult missing = runCli({"info", (dir.path() / "nope.csv").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, (dir.path() / "nope.csv").string() + ": No such file or directory\n");

    // The named file does not exist, yet the status is 2: the missing index is noticed before the
    // file is opened.
    CliResult usage = runCli({"row", "x.csv"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("usage: gridwren-cli"), std::string::npos);
    EXPECT_EQ(runCli({"frobnicate"}).status, 2);
    EXPECT_EQ(runCli({"info", "a.csv", "--bogus"}).status, 2);
    EXPECT_EQ(runCli({"--help"}).status, 0);
    EXPECT_EQ(runCli({"--version"}).status, 0);
}

TEST(CliCore, SampleWritesTheLogisticsCsv) {
    TempDir dir;
    const std::string path = (dir.path() / "s.csv").string();
    ASSERT_EQ(runCli({"sample", "--rows", "3", "--output", path}).status, 0);
    // Loading the written file again shows that the output is readable CSV with exactly the
    // requested rows.
    CliResult info = runCli({"info", path});
    EXPECT_NE(info.out.find("\"rowCount\":3"), std::string::npos);
    CliResult toStdout = runCli({"sample", "--rows", "1"});
    EXPECT_EQ(toStdout.out.substr(0, 12), "shipment_id,");
    EXPECT_EQ(runCli({"sample", "--rows", "0"}).status, 2);
    // Leaving out --rows is allowed, so the missing folder is what fails here.
    CliResult unwritable = runCli({"sample", "--output", (dir.path() / "no/such/dir.csv").string()});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "No such file or directory\n");
}
