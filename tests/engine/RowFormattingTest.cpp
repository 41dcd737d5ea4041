// Row formatting for the clipboard: the CSV field rule, CSV, Markdown and JSON rows.
#include <gtest/gtest.h>

#include "OperationsFixtures.h"
#include "engine/operations/RowFormatting.h"

// A field is quoted only when it holds a comma, a double quote, a line feed or a carriage return,
// and inner quotes are doubled. Spaces, tabs and semicolons alone leave it untouched.
TEST(RowFormatting, CsvFieldRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "plain"},
        {"", ""},
        {"  spaced\t", "  spaced\t"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"semi;colon", "semi;colon"},
    };
    for (const auto& [field, expected] : cases) EXPECT_EQ(escapeCSVField(field), expected) << field;
}

TEST(RowFormatting, CsvRowUsesCommasAndOnlyTheRowsCells) {
    // The quoted second cell decodes to q followed by one quote mark, so writing it back as CSV
    // has to double that mark again.
    DatasetPtr tsv = loadCsv("a\tb\tc\nx,y\t\"q\"\"\"\n", {}, TabularFormat::tsv);
    EXPECT_EQ(formatRowAsCSV(*tsv, 0), "\"x,y\",\"q\"\"\",");  // padded third cell stays empty
    EXPECT_EQ(formatRowAsCSV(*tsv, 5), "");
    // The header names one column but the row has two cells, and both are written.
    DatasetPtr wide = loadCsv("a\n1,2\n");
    EXPECT_EQ(formatRowAsCSV(*wide, 0), "1,2");
}

TEST(RowFormatting, MarkdownEscapesOnlyPipes) {
    DatasetPtr dataset = loadCsv("id,name\n7,a|b\n\"x\ny\",*z*\n");
    EXPECT_EQ(formatRowAsMarkdown(*dataset, 0), "| id | name |\n| --- | --- |\n| 7 | a\\|b |");
    EXPECT_EQ(formatRowAsMarkdown(*dataset, 1), "| id | name |\n| --- | --- |\n| x\ny | *z* |");
    // A row that doesn't exist still gets the heading lines, then a body line with one empty cell.
    EXPECT_EQ(formatRowAsMarkdown(*dataset, 9), "| id | name |\n| --- | --- |\n|  |");
}

TEST(RowFormatting, JsonObjectIsPrettySortedAndEscaped) {
    // Two headers are named x: the later cell, second, wins. The fifth cell has no header, so it
    // is left out.
    DatasetPtr dataset = loadCsv("name,id,x,x\n\"a/b \"\"q\"\" \\\t\x01\",42,first,second,extra\n");
    EXPECT_EQ(formatRowAsJSON(*dataset, 0),
              "{\n"
              "  \"id\" : \"42\",\n"
              "  \"name\" : \"a\\/b \\\"q\\\" \\\\\\t\\u0001\",\n"
              "  \"x\" : \"second\"\n"
              "}");
    DatasetPtr shortRow = loadCsv("b,a\n1\n");
    EXPECT_EQ(formatRowAsJSON(*shortRow, 0), "{\n  \"a\" : \"\",\n  \"b\" : \"1\"\n}");
    // Row -1 has no cells, yet each header still appears as a key with empty text.
    EXPECT_EQ(formatRowAsJSON(*shortRow, -1), "{\n  \"a\" : \"\",\n  \"b\" : \"\"\n}");
    DatasetPtr unicode = loadCsv("k\n\xC3\xA9\n");
    EXPECT_EQ(formatRowAsJSON(*unicode, 0), "{\n  \"k\" : \"\xC3\xA9\"\n}");
}

TEST(RowFormatting, ChosenColumnsAreWrittenInTheirOrderInEveryForm) {
    // A short second row: a chosen column it has no cell in is written empty.
    DatasetPtr dataset = loadCsv("id,name,note\n7,a|b,\"x,y\"\n8\n");
    // Entries are column positions, so note comes before id in CSV and Markdown. JSON still sorts
    // its keys, which puts id first.
    const std::vector<std::int64_t> shown = {2, 0};
    EXPECT_EQ(formatRowAsCSV(*dataset, 0, shown), "\"x,y\",7");
    EXPECT_EQ(formatRowAsCSV(*dataset, 1, shown), ",8");
    EXPECT_EQ(formatRowAsMarkdown(*dataset, 0, shown), "| note | id |\n| --- | --- |\n| x,y | 7 |");
    EXPECT_EQ(formatRowAsJSON(*dataset, 0, shown), "{\n  \"id\" : \"7\",\n  \"note\" : \"x,y\"\n}");
}
