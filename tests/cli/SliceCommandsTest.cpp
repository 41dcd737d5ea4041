// gridwren-cli --where, --columns and repeated --sort, run as a real process.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/CliRunner.h"
#include "support/TempDir.h"

namespace {
// The space in "cost usd" forces quotes around that name in a filter. Row 2 has no cost, row 4 has
// no day, and row 3 has a time after its date.
constexpr const char* kShipments =
    "id,carrier,cost usd,day\n"
    "001,FedEx,10,2024-03-01\n"
    "002,UPS,20.5,2024-03-02\n"
    "003,fedex,,2024-02-29\n"
    "004,DHL,15,2024-03-01T08:00\n"
    "005,UPS,10,\n";

// For commands that should succeed. EXPECT notes a wrong status but still returns the output, so
// the caller's comparison runs too; cases meant to fail call runCli directly.
std::string run(const std::vector<std::string>& arguments) {
    const CliResult result = runCli(arguments);
    EXPECT_EQ(result.status, 0) << testing::PrintToString(arguments) << result.err;
    return result.out;
}
}  // namespace

TEST(CliSliceCommands, WhereFiltersAreAndedWithEachOtherAndTheSearch) {
    TempDir dir;
    const std::string file = dir.write("ship.csv", kShipments);
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    };
    // Plain bounds are inclusive: 10 to 15 takes 10, 15 and 10. "<15" leaves 15 out, so
    // not-between keeps 20.5, 15 and also the empty cost. A date without a time equals the whole
    // day, which takes in 2024-03-01T08:00, while the empty day is not less than any date given
    // here. The list for one-of is a JSON array.
    const Case cases[] = {
        {{"--where", "carrier equals FEDEX"}, "2\n"},
        {{"--where", "carrier equals FedEx", "--case-sensitive"}, "1\n"},
        {{"--where", "1 not-equals fedex"}, "3\n"},
        {{"--where", "\"cost usd\" between 10 15"}, "3\n"},
        {{"--where", "\"cost usd\" not-between 10 <15"}, "3\n"},
        {{"--where", "\"cost usd\" ge 10", "--where", "carrier starts-with u"}, "2\n"},
        {{"--where", "\"cost usd\" empty"}, "1\n"},
        {{"--where", "day equals 2024-03-01"}, "2\n"},
        {{"--where", "day lt 2024-03-01"}, "1\n"},
        {{"--where", "carrier one-of [\"ups\",\"DHL\"]"}, "3\n"},
        {{"--where", "carrier matches ^f.*x$", "--search", "2024-03"}, "1\n"},
        {{"--where", "id ends-with 5", "--search", "fedex"}, "0\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"count", file};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(run(arguments), c.expected) << testing::PrintToString(c.options);
    }
    // A bad filter is bad usage.
    for (const char* bad : {"carrier lt 3", "nosuch equals 1", "carrier", "carrier bigger 1", "\"cost usd\" between 1",
                            "carrier one-of FedEx", "carrier empty x", "carrier matches (", "\"cost usd\" gt x"}) {
        // The filters fail for different reasons, such as an order comparison on a text column, an
        // unknown column or operator, a missing second bound, an operand after empty, and a broken
        // regex, which a plain --search accepts.
        const CliResult result = runCli({"count", file, "--where", bad});
        EXPECT_EQ(result.status, 2) << bad;
        EXPECT_NE(result.err.find("--where"), std::string::npos) << result.err;
    }
}

TEST(CliSliceCommands, SortKeysAndChosenColumns) {
    TempDir dir;
    const std::string file = dir.write("ship.csv", kShipments);
    // Sorting text puts capitals first, so fedex lands after UPS although filters ignore case. The
    // second key only settles the two UPS rows, 20.5 before 10. Columns may be given by name or
    // index, and "row" keeps the number from the file.
    EXPECT_EQ(run({"rows", file, "--sort", "carrier", "--sort", "2:desc", "--columns", "carrier,cost usd,0"}),
              "{\"row\":3,\"cells\":[\"DHL\",\"15\",\"004\"]}\n"
              "{\"row\":0,\"cells\":[\"FedEx\",\"10\",\"001\"]}\n"
              "{\"row\":1,\"cells\":[\"UPS\",\"20.5\",\"002\"]}\n"
              "{\"row\":4,\"cells\":[\"UPS\",\"10\",\"005\"]}\n"
              "{\"row\":2,\"cells\":[\"fedex\",\"\",\"003\"]}\n");
    // --descending turns the first key; later keys name their own direction.
    EXPECT_EQ(run({"rows", file, "--sort", "2", "--descending", "--sort", "0:desc", "--columns", "0"}),
              "{\"row\":1,\"cells\":[\"002\"]}\n{\"row\":3,\"cells\":[\"004\"]}\n{\"row\":4,\"cells\":[\"005\"]}\n"
              "{\"row\":0,\"cells\":[\"001\"]}\n{\"row\":2,\"cells\":[\"003\"]}\n");
    EXPECT_EQ(runCli({"rows", file, "--sort", "nosuch"}).status, 2);
    EXPECT_EQ(runCli({"rows", file, "--columns", "id,nosuch"}).status, 2);
    // The header has four columns, so the valid indexes are 0 to 3.
    EXPECT_EQ(runCli({"rows", file, "--columns", "9"}).status, 2);

    const std::string out = (dir.path() / "out.csv").string();
    // The filter uses carrier, which is not among the exported columns, so it has to work on the
    // source row.
    const std::string printed =
        run({"export", file, "--output", out, "--columns", "day,id", "--where", "carrier equals ups"});
    EXPECT_NE(printed.find("\"rows\":2}"), std::string::npos) << printed;
    std::ifstream written(out);
    std::stringstream text;
    text << written.rdbuf();
    // Columns follow the order asked for, the id keeps its leading zeros, and the missing day
    // leaves an empty first field.
    EXPECT_EQ(text.str(), "day,id\n2024-03-02,002\n,005\n");
}
