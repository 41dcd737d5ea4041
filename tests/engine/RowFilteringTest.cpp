// Row filtering: the empty query, the raw-byte ASCII search, regular expressions over single
// cells, and non-ASCII needles with Unicode lower-casing and canonical equivalence.
#include <gtest/gtest.h>

#include "OperationsFixtures.h"
#include "engine/operations/RowFiltering.h"

namespace {
struct FilterCase {
    const char* query;
    bool isRegex;
    bool caseSensitive;
    RowIndices expected;
};

void expectFilters(const TabularDataset& dataset, const std::vector<FilterCase>& cases) {
    for (const FilterCase& c : cases) {
        EXPECT_EQ(filterRowIndices(dataset, c.query, c.isRegex, c.caseSensitive), c.expected)
            << "query '" << c.query << "' regex " << c.isRegex << " case-sensitive " << c.caseSensitive;
    }
}
}  // namespace

TEST(RowFiltering, PlainAsciiSearchScansTheStoredBytes) {
    DatasetPtr dataset = loadCsv(
        "k,v\n"
        "abc,1\n"            // 0
        "AbC,2\n"            // 1
        "xABCx,3\n"          // 2
        "a,b\n"              // 3: 'a,b' spans two cells
        "\"say \"\"hi\"\"\",4\n"  // 4: quoted cell in its written form
        "\xC3\x89t\xC3\xA9,5\n"   // 5: Été
        "none,6\n");         // 6
    expectFilters(*dataset, {
                                {"ABC", false, false, {0, 1, 2}},
                                {"abc", false, true, {0}},
                                {"ABC", false, true, {2}},
                                {"a,b", false, false, {3}},
                                {"\"\"hi\"\"", false, false, {4}},     // doubled quotes as written
                                {"say \"hi\"", false, false, {}},      // the decoded text is not what is scanned
                                {"e", false, false, {6}},               // 'É' and 'é' are not folded for ASCII needles
                                {"t", false, false, {5}},
                                {",", false, false, {0, 1, 2, 3, 4, 5, 6}},
                                {"abc,1\n", false, false, {}},         // the line end is not part of a row
                            });
    EXPECT_EQ(dataset->cachedRowCount(), 0) << "the ASCII search decodes no row";
}

TEST(RowFiltering, EmptyQueryGivesEveryRowWhateverTheFlags) {
    DatasetPtr dataset = loadCsv("a\n1\n2\n3\n");
    for (bool isRegex : {false, true}) {
        for (bool caseSensitive : {false, true}) {
            EXPECT_EQ(filterRowIndices(*dataset, "", isRegex, caseSensitive), (RowIndices{0, 1, 2}));
        }
    }
}

TEST(RowFiltering, RowRangePastTheBufferNeverMatches) {
    const std::string bytes = "a\nabc\nabc\n";
    RowOffsets offsets{2, 6};
    RowLengths lengths{3, 100};  // the second row claims bytes beyond the end
    TabularDataset dataset(ByteBuffer::copyOf(bytes), std::nullopt, "t.csv", TabularFormat::csv, ',', {"a"},
                           {ColumnType::string}, std::move(offsets), std::move(lengths), 0,
                           TabularEngine::rowDecoderFor(TabularFormat::csv));
    EXPECT_EQ(filterRowIndices(dataset, "abc", false, false), (RowIndices{0}));
}

TEST(RowFiltering, AsciiSearchOfJsonRowsSeesTheirJsonText) {
    const std::string bytes = "{\"name\":\"a/b\"}\n{\"name\":\"c\"}\n";
    TabularDataset dataset(ByteBuffer::copyOf(bytes), std::nullopt, "t.jsonl", TabularFormat::jsonl, ',', {"name"},
                           {ColumnType::string}, RowOffsets{0, 15}, RowLengths{14, 12}, 0,
                           TabularEngine::rowDecoderFor(TabularFormat::jsonl));
    EXPECT_EQ(filterRowIndices(dataset, "NAME", false, false), (RowIndices{0, 1}));  // key names match too
    EXPECT_EQ(filterRowIndices(dataset, "\"c\"", false, false), (RowIndices{1}));
}

TEST(RowFiltering, RegularExpressionsMatchSingleCells) {
    DatasetPtr dataset = loadCsv(
        "k,v\n"
        "abc,1\n"             // 0
        "a,b\n"               // 1
        "\"line\nbreak\",x\n" // 2: a cell with a line break
        "ABC,\n"              // 3: empty second cell
        "caf\xC3\xA9,2\n"      // 4
        "\"x\"\"y\",bb\n");  // 5: a quoted cell with a doubled quote
    expectFilters(*dataset, {
                                {"^abc$", true, false, {0, 3}},
                                {"^abc$", true, true, {0}},
                                {"a,b", true, false, {}},        // never across cells
                                {"^b$", true, false, {1}},
                                {"line.break", true, false, {}},  // '.' does not match a line break
                                {"^break$", true, false, {}},     // ^ and $ are the cell's ends
                                {"^$", true, false, {3}},         // an empty cell matches
                                {"^caf.$", true, false, {4}},     // '.' is one character, not one byte
                                {"\\d", true, false, {0, 4}},
                                {"(?<=,)b", true, false, {}},      // look-behind cannot see the delimiter
                                {"(?<!,)b$", true, false, {1, 5}},
                                {"a(?=,)", true, false, {}},       // nor look-ahead
                                {"^a\\b", true, false, {1}},       // the cell's end is a word boundary
                                {"\\bb", true, false, {1, 2, 5}},  // the cell's start is a word boundary
                                {"^x\"y$", true, false, {5}},      // the decoded text of a quoted cell
                                {"(", true, false, {}},           // invalid pattern
                                {"[z-a]", true, false, {}},
                            });
}

TEST(RowFiltering, NonAsciiNeedlesMatchCellsWithCaseAndCanonicalEquivalence) {
    DatasetPtr dataset = loadCsv(
        "k,v\n"
        "caf\xC3\xA9,1\n"        // 0: café, composed
        "CAFE\xCC\x81,2\n"       // 1: CAFÉ, decomposed
        "\xC3\x89t\xC3\xA9,3\n"  // 2: Été
        "e,\xCC\x81x\n"          // 3: 'e' and a cell starting with a combining mark: no match across cells
        "\xE2\x84\xABngstr\xC3\xB6m,4\n");  // 4: Ångström with ANGSTROM SIGN
    expectFilters(*dataset, {
                                {"\xC3\xA9", false, false, {0, 1, 2}},        // é
                                {"\xC3\x89", false, false, {0, 1, 2}},        // É lower-cases to é
                                {"\xC3\x89", false, true, {1, 2}},            // case-sensitive: É, composed or not
                                {"e\xCC\x81", false, false, {0, 1, 2}},       // decomposed needle
                                {"caf\xC3\xA9", false, true, {0}},
                                {"\xC3\xA5ngstr", false, false, {4}},          // å matches the Angstrom sign's composition
                                {"\xC3\xB6m,4", false, false, {}},             // non-ASCII needles never cross cells
                            });
    EXPECT_EQ(dataset->cachedRowCount(), 0) << "delimited rows are read from the bytes, not cached";
}
