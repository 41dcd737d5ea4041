// Row filtering: the empty query, plain ASCII search by cells (with its raw-byte prefilter),
// regular expressions over single cells, and non-ASCII needles with Unicode lower-casing and
// canonical equivalence.
#include <gtest/gtest.h>

#include "OperationsFixtures.h"
#include "engine/operations/RowFiltering.h"
#include "engine/core/TextOrder.h"
#include "support/TestRandom.h"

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

TEST(RowFiltering, PlainAsciiSearchMatchesTheCellsNotTheStoredBytes) {
    DatasetPtr dataset = loadCsv(
        "k,v\n"
        "abc,1\n"                 // 0
        "AbC,2\n"                 // 1
        "xABCx,3\n"               // 2
        "a,b\n"                   // 3: 'a,b' spans two cells
        "\"say \"\"hi\"\"\",4\n"  // 4: the cell say "hi", written quoted with doubled quotes
        "\xC3\x89t\xC3\xA9,5\n"   // 5: Été
        "none,6\n"                // 6
        "\"q\"junk,7\n"           // 7: the bytes after a closing quote are no part of the cell
        "12\" pipe,8\n");         // 8: an inch mark is part of the cell
    expectFilters(*dataset, {
                                {"ABC", false, false, {0, 1, 2}},
                                {"abc", false, true, {0}},
                                {"ABC", false, true, {2}},
                                {"a,b", false, false, {}},          // never across cells
                                {"say \"hi\"", false, false, {4}},  // the cell as shown
                                {"\"\"hi\"\"", false, false, {}},   // the written form is no cell text
                                {"\"", false, false, {4, 8}},
                                {"2\" p", false, false, {8}},
                                {"e", false, false, {6, 8}},  // 'É' and 'é' are not folded for ASCII needles
                                {"t", false, false, {5}},
                                {",", false, false, {}},
                                {"junk", false, false, {}},
                                {"abc,1\n", false, false, {}},
                            });
    EXPECT_EQ(dataset->cachedRowCount(), 0) << "the search reads delimited cells from the bytes";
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

TEST(RowFiltering, PlainSearchOfJsonRowsMatchesTheCellTexts) {
    const std::string lines =
        "{\"name\":\"a/b\",\"status\":\"open\"}\n"                            // 0
        "{\"name\":\"say \\\"hi\\\"\",\"status\":\"closed\"}\n"               // 1: say "hi", escaped
        "{\"name\":\"caf\\u00e9 \\u0041\",\"size\":1.5e2}\n"                  // 2: café A, 150
        "{\"name\":\"n\",\"tags\":{\"b\": 1, \"a\": [2, 3]},\"on\":true}\n";  // 3: nested, shown compact
    DatasetPtr jsonl =
        TabularEngine::loadData(ByteBuffer::copyOf(lines), std::nullopt, "t.jsonl", TabularFormat::jsonl);
    expectFilters(*jsonl, {
                              {"status", false, false, {}},  // a key name is no cell text
                              {"NAME", false, false, {}},
                              {"a/b", false, false, {0}},
                              {"say \"hi\"", false, false, {1}},  // the text, not its escapes
                              {"\\\"", false, false, {}},
                              {"\"open", false, false, {}},  // nor a string's quotes
                              {"caf", false, false, {2}},
                              {"\\u00e9", false, false, {}},
                              {" a", false, false, {2}},  // \u0041 is 'A'
                              {" A", false, true, {2}},
                              {"150", false, false, {2}},  // 1.5e2 shows as 150
                              {"e2", false, false, {}},
                              {"{\"a\":[2,3],\"b\":1}", false, false, {3}},
                              {"\"b\": 1", false, false, {}},
                              {"true", false, false, {3}},
                          });
    EXPECT_EQ(jsonl->cachedRowCount(), 0) << "the search decodes JSON rows without the row cache";

    DatasetPtr array = TabularEngine::loadData(ByteBuffer::copyOf("[{\"k\": \"v \\\"q\\\"\"}, {\"k\": \"w\"}]"),
                                               std::nullopt, "t.json", TabularFormat::json);
    expectFilters(*array, {{"v \"q\"", false, false, {0}}, {"k", false, false, {}}});
}

TEST(RowFiltering, RegularExpressionsMatchSingleCells) {
    DatasetPtr dataset = loadCsv(
        "k,v\n"
        "abc,1\n"              // 0
        "a,b\n"                // 1
        "\"line\nbreak\",x\n"  // 2: a cell with a line break
        "ABC,\n"               // 3: empty second cell
        "caf\xC3\xA9,2\n"      // 4
        "\"x\"\"y\",bb\n");    // 5: a quoted cell with a doubled quote
    expectFilters(*dataset, {
                                {"^abc$", true, false, {0, 3}},
                                {"^abc$", true, true, {0}},
                                {"a,b", true, false, {}},  // never across cells
                                {"^b$", true, false, {1}},
                                {"line.break", true, false, {}},  // '.' does not match a line break
                                {"^break$", true, false, {}},     // ^ and $ are the cell's ends
                                {"^$", true, false, {3}},         // an empty cell matches
                                {"^caf.$", true, false, {4}},     // '.' is one character, not one byte
                                {"\\d", true, false, {0, 4}},
                                {"(?<=,)b", true, false, {}},  // look-behind cannot see the delimiter
                                {"(?<!,)b$", true, false, {1, 5}},
                                {"a(?=,)", true, false, {}},       // nor look-ahead
                                {"^a\\b", true, false, {1}},       // the cell's end is a word boundary
                                {"\\bb", true, false, {1, 2, 5}},  // the cell's start is a word boundary
                                {"^x\"y$", true, false, {5}},      // the decoded text of a quoted cell
                                {"(", true, false, {}},            // invalid pattern
                                {"[z-a]", true, false, {}},
                            });
}

TEST(RowFiltering, NonAsciiNeedlesMatchCellsWithCaseAndCanonicalEquivalence) {
    DatasetPtr dataset = loadCsv(
        "k,v\n"
        "caf\xC3\xA9,1\n"                   // 0: café, composed
        "CAFE\xCC\x81,2\n"                  // 1: CAFÉ, decomposed
        "\xC3\x89t\xC3\xA9,3\n"             // 2: Été
        "e,\xCC\x81x\n"                     // 3: 'e' and a cell starting with a combining mark: no match across cells
        "\xE2\x84\xABngstr\xC3\xB6m,4\n");  // 4: Ångström with ANGSTROM SIGN
    expectFilters(*dataset, {
                                {"\xC3\xA9", false, false, {0, 1, 2}},   // é
                                {"\xC3\x89", false, false, {0, 1, 2}},   // É lower-cases to é
                                {"\xC3\x89", false, true, {1, 2}},       // case-sensitive: É, composed or not
                                {"e\xCC\x81", false, false, {0, 1, 2}},  // decomposed needle
                                {"caf\xC3\xA9", false, true, {0}},
                                {"\xC3\xA5ngstr", false, false, {4}},  // å matches the Angstrom sign's composition
                                {"\xC3\xB6m,4", false, false, {}},     // non-ASCII needles never cross cells
                            });
    EXPECT_EQ(dataset->cachedRowCount(), 0) << "delimited rows are read from the bytes, not cached";
}

namespace {
// The rows whose cells, as TabularDataset::row gives them, contain `needle` (ASCII): the search's definition,
// with 'A'–'Z' folded on the cell side unless case-sensitive.
RowIndices searchCellByCell(const TabularDataset& dataset, std::string needle, bool caseSensitive) {
    const auto fold = [&](std::string text) {
        if (!caseSensitive) {
            for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
        }
        return text;
    };
    needle = fold(needle);
    RowIndices rows;
    for (std::int64_t index = 0; index < dataset.rowCount(); ++index) {
        for (const std::string& cell : *dataset.row(index)) {
            if (fold(cell).find(needle) != std::string::npos) {
                rows.push_back(index);
                break;
            }
        }
    }
    return rows;
}

// Needles: pieces of real cells (so that there are hits) and pieces made of awkward bytes.
std::vector<std::string> needlesFor(const TabularDataset& dataset, TestRandom& random,
                                    const std::vector<std::string>& odd) {
    std::vector<std::string> needles = odd;
    for (int i = 0; i < 60 && dataset.rowCount() > 0; ++i) {
        const RowCellsPtr cells = dataset.row(random.next(static_cast<unsigned>(dataset.rowCount())));
        const std::string& cell = (*cells)[random.next(static_cast<unsigned>(cells->size()))];
        if (cell.empty()) continue;
        const std::size_t from = random.next(static_cast<unsigned>(cell.size()));
        needles.push_back(cell.substr(from, 1 + random.next(static_cast<unsigned>(cell.size() - from))));
    }
    return needles;
}

void expectSearchMatchesCellByCell(const TabularDataset& dataset, const std::vector<std::string>& needles) {
    for (const std::string& needle : needles) {
        if (!TextOrder::isAscii(needle)) continue;  // ASCII needles take the prefiltered path
        for (bool caseSensitive : {false, true}) {
            EXPECT_EQ(filterRowIndices(dataset, needle, false, caseSensitive),
                      searchCellByCell(dataset, needle, caseSensitive))
                << "needle '" << needle << "' case-sensitive " << caseSensitive;
        }
    }
}
}  // namespace

TEST(RowFiltering, PlainSearchEqualsACellByCellSearchOnRandomCsv) {
    TestRandom random{7};
    const char* pieces[] = {"a", "B", "\"", ",", " ", "x\"y", "ab", "\n", "12\"", "Ab", ";", "\xC3\xA9"};
    for (char delimiter : {',', '\t'}) {
        std::string text = delimiter == ',' ? "h1,h2,h3\n" : "h1\th2\th3\n";
        for (int row = 0; row < 300; ++row) {
            for (int column = 0; column < 3; ++column) {
                std::string cell;
                for (unsigned n = random.next(4); n > 0; --n) cell += random.pick(pieces);
                const bool mustQuote = cell.find_first_of(std::string("\n\r\"") + delimiter) != std::string::npos;
                const bool mayStayBare = cell.find_first_of(std::string("\n\r") + delimiter) == std::string::npos &&
                                         (cell.empty() || cell[0] != '"');
                if (mustQuote && !(mayStayBare && random.next(2))) {
                    std::string quoted = "\"";
                    for (char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                    cell = quoted + "\"";
                }
                text += (column ? std::string(1, delimiter) : std::string()) + cell;
            }
            text += "\n";
        }
        DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "r",
                                                     delimiter == ',' ? TabularFormat::csv : TabularFormat::tsv);
        ASSERT_EQ(dataset->rowCount(), 300);
        expectSearchMatchesCellByCell(*dataset,
                                      needlesFor(*dataset, random, {"\"", "\"\"", ",", "a,b", "\"a", "b\"", "2\" "}));
    }
}

TEST(RowFiltering, PlainSearchEqualsACellByCellSearchOnRandomJsonLines) {
    TestRandom random{11};
    const char* strings[] = {"\"a\\\"b\"", "\"\\\\x\"", "\"\\u0041b\"", "\"caf\\u00e9\"", "\"x/y\"", "\"1.50\"",
                             "\"Ab c\"",   "\"\\n\"",   "\"\""};
    const char* others[] = {"1.50",
                            "2e3",
                            "-0.5",
                            "15",
                            "1E2",
                            "true",
                            "null",
                            "[1, \"a\"]",
                            "{\"z\": 1, \"a\": \"Q\"}",
                            "{\"k\":[2.50,{\"b\":\"\\\"\"}]}"};
    std::string text;
    for (int row = 0; row < 300; ++row) {
        text += "{";
        for (int member = 0; member < 3; ++member) {
            if (member) text += random.next(2) ? ", " : ",";
            text +=
                "\"k" + std::to_string(member) + "\":" + (random.next(2) ? random.pick(strings) : random.pick(others));
        }
        text += "}\n";
    }
    DatasetPtr dataset =
        TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "r.jsonl", TabularFormat::jsonl);
    ASSERT_EQ(dataset->rowCount(), 300);
    expectSearchMatchesCellByCell(
        *dataset, needlesFor(*dataset, random,
                             {"k0", "\"", "\\", "100", "2000", "e", ".5", "{\"a\":\"Q\"", "\"a\":\"Q\",\"z\":1", ":",
                              "[1,\"a\"]", "Ab", "ab", "u0041", "2.5"}));
}
