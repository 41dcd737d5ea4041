// gridwren-cli count, stats, copy and the row-selection options of rows, run as a real process.
#include <gtest/gtest.h>

#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace {
// Row numbers in the tests start at 0, so id 001 is row 0. The statuses differ in letter case, row
// 2 has no cost, and the costs sort differently as text (10, 12, 9, 9.5) than as numbers.
constexpr const char* kOrders =
    "id,status,cost\n"
    "001,Customs Hold,10\n"
    "002,delivered,9.5\n"
    "003,customs hold,\n"
    "004,In Transit,12\n"
    "005,Delivered,9\n";
}

TEST(CliRowCommands, CountAppliesTheSelection) {
    TempDir dir;
    const std::string file = dir.write("orders.csv", kOrders);
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    };
    // Search ignores case unless told otherwise, so "customs hold" finds rows 0 and 2, and only
    // row 2 with --case-sensitive. The regex anchors hold for a single cell, since the status sits
    // mid-line. An unclosed "(" matches nothing and still exits with 0, and sorting leaves the
    // count alone.
    const Case cases[] = {
        {{}, "5\n"},
        {{"--search", "customs hold"}, "2\n"},
        {{"--search", "customs hold", "--case-sensitive"}, "1\n"},
        {{"--search", "^[dD]elivered$", "--regex"}, "2\n"},
        {{"--search", "^delivered$", "--regex", "--case-sensitive"}, "1\n"},
        {{"--search", "(", "--regex"}, "0\n"},
        {{"--search", "Hold", "--sort", "2", "--descending"}, "2\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"count", file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const CliResult result = runCli(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.expected) << testing::PrintToString(c.options);
    }
}

TEST(CliRowCommands, RowsFollowFilterThenSort) {
    TempDir dir;
    const std::string file = dir.write("orders.csv", kOrders);
    auto rowNumbers = [](const std::string& out) {
        std::vector<int> rows;
        // The marker is 7 characters long, so at + 7 is the first digit of the number, and stoi
        // stops at the comma after it.
        for (std::size_t at = out.find("{\"row\":"); at != std::string::npos; at = out.find("{\"row\":", at + 1)) {
            rows.push_back(std::stoi(out.substr(at + 7)));
        }
        return rows;
    };
    // Costs compare as numbers: 9, 9.5, 10, 12 give rows 4, 1, 0, 3. The empty cost of row 2 comes
    // last here and also in the descending order below, so descending is not the plain reverse.
    EXPECT_EQ(rowNumbers(runCli({"rows", file, "--sort", "2"}).out), (std::vector<int>{4, 1, 0, 3, 2}));
    EXPECT_EQ(rowNumbers(runCli({"rows", file, "--sort", "2", "--descending"}).out), (std::vector<int>{3, 0, 1, 4, 2}));
    // Only rows 1 and 4 contain an e in either case. Text sorts capitals first, so "Delivered"
    // (row 4) precedes "delivered" (row 1).
    EXPECT_EQ(rowNumbers(runCli({"rows", file, "--search", "E", "--sort", "1"}).out), (std::vector<int>{4, 1}));
    // The offset counts within the filtered and sorted rows 4, 1, which leaves row 1. A limit
    // beyond the end is no error.
    EXPECT_EQ(rowNumbers(runCli({"rows", file, "--search", "E", "--sort", "1", "--offset", "1", "--limit", "5"}).out),
              (std::vector<int>{1}));
    EXPECT_EQ(runCli({"rows", file, "--sort", "x"}).status, 2);
}

TEST(CliRowCommands, StatsPrintsTheColumnProfile) {
    TempDir dir;
    const std::string file = dir.write("n.csv", "n,s\n1,a\n2,a\n3,b\n4,\n");
    const CliResult result = runCli({"stats", file, "--column", "0"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The whole line is compared, so key order and number format count too. The mean is 10 / 4 =
    // 2.5 and the median lies halfway between 2 and 3. The range 1 to 4 is cut into four bins of
    // width 0.75; a value on an inner edge goes to the upper bin, and the last bin includes its
    // upper bound, or the maximum 4 would fall in none.
    EXPECT_EQ(result.out,
              "{\"columnIndex\":0,\"columnName\":\"n\",\"detectedType\":\"Int\",\"totalRows\":4,\"nonNullCount\":4,"
              "\"nullCount\":0,\"nullPercentage\":0,\"uniqueCount\":4,\"minString\":\"1\",\"maxString\":\"4\","
              "\"minNumeric\":1,\"maxNumeric\":4,\"mean\":2.5,\"median\":2.5,\"topValues\":["
              "{\"value\":\"1\",\"count\":1,\"percentage\":25,\"percentageOfTotal\":25},"
              "{\"value\":\"2\",\"count\":1,\"percentage\":25,\"percentageOfTotal\":25},"
              "{\"value\":\"3\",\"count\":1,\"percentage\":25,\"percentageOfTotal\":25},"
              "{\"value\":\"4\",\"count\":1,\"percentage\":25,\"percentageOfTotal\":25}],\"histogramBins\":["
              "{\"id\":0,\"lowerBound\":1,\"upperBound\":1.75,\"count\":1,\"percentageOfNonNull\":25,"
              "\"percentageOfTotal\":25,\"isUpperInclusive\":false},"
              "{\"id\":1,\"lowerBound\":1.75,\"upperBound\":2.5,\"count\":1,\"percentageOfNonNull\":25,"
              "\"percentageOfTotal\":25,\"isUpperInclusive\":false},"
              "{\"id\":2,\"lowerBound\":2.5,\"upperBound\":3.25,\"count\":1,\"percentageOfNonNull\":25,"
              "\"percentageOfTotal\":25,\"isUpperInclusive\":false},"
              "{\"id\":3,\"lowerBound\":3.25,\"upperBound\":4,\"count\":1,\"percentageOfNonNull\":25,"
              "\"percentageOfTotal\":25,\"isUpperInclusive\":true}],"
              "\"hasLeadingZeros\":false}\n");

    // The search narrows the rows before they are profiled: two of the four hold an a.
    const CliResult text = runCli({"stats", file, "--column", "1", "--search", "a"});
    EXPECT_NE(text.out.find("\"totalRows\":2,\"nonNullCount\":2"), std::string::npos) << text.out;

    // Column -1 is accepted rather than refused and gets a profile without values: nulls and empty
    // lists.
    const CliResult virtualColumn = runCli({"stats", file, "--column", "-1"});
    EXPECT_NE(virtualColumn.out.find("\"columnName\":\"Column 0\",\"detectedType\":\"String\""), std::string::npos);
    EXPECT_NE(virtualColumn.out.find("\"minString\":null,\"maxString\":null,\"minNumeric\":null,\"maxNumeric\":null,"
                                     "\"mean\":null,\"median\":null,\"topValues\":[],\"histogramBins\":[]"),
              std::string::npos)
        << virtualColumn.out;
    EXPECT_EQ(runCli({"stats", file}).status, 2);
}

TEST(CliRowCommands, CopyPrintsTheClipboardText) {
    TempDir dir;
    // The cell holds both a pipe and a comma because the formats treat them differently: CSV
    // quotes the field for its comma, Markdown escapes the pipe, and JSON needs neither.
    const std::string file = dir.write("c.csv", "id,name\n7,\"a|b, c\"\n");
    EXPECT_EQ(runCli({"copy", file, "0", "--as", "csv"}).out, "7,\"a|b, c\"\n");
    EXPECT_EQ(runCli({"copy", file, "0", "--as", "markdown"}).out, "| id | name |\n| --- | --- |\n| 7 | a\\|b, c |\n");
    EXPECT_EQ(runCli({"copy", file, "0", "--as", "json"}).out, "{\n  \"id\" : \"7\",\n  \"name\" : \"a|b, c\"\n}\n");
    // Row -1 gives an empty line, not a usage error message on standard output.
    EXPECT_EQ(runCli({"copy", file, "-1", "--as", "csv"}).out, "\n");
    // The copy of a table showing name, then id.
    EXPECT_EQ(runCli({"copy", file, "0", "--as", "markdown", "--columns", "name,0"}).out,
              "| name | id |\n| --- | --- |\n| a\\|b, c | 7 |\n");
    EXPECT_EQ(runCli({"copy", file, "0", "--as", "csv", "--columns", "nope"}).status, 2);
    EXPECT_EQ(runCli({"copy", file, "0", "--as", "xml"}).status, 2);
    // The format has no default; leaving out --as is bad usage.
    EXPECT_EQ(runCli({"copy", file, "0"}).status, 2);
    // A file that can't be opened gives status 1, apart from the 2 of bad usage, and the message
    // starts with the path as it was passed.
    const CliResult missing = runCli({"copy", (dir.path() / "none.csv").string(), "0", "--as", "csv"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, (dir.path() / "none.csv").string() + ": No such file or directory\n");
}
