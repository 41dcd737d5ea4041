// The regular-expression search's shortcuts: the required literal read from a pattern, the row
// prefilter built on it, and matching cells in place through a moving window of the bytes.
// Each is held against the plain definition: the pattern matched against every cell on its own.
#include <gtest/gtest.h>

#include "OperationsFixtures.h"
#include "engine/operations/CellRegexMatcher.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "engine/operations/RegexRequiredLiteral.h"
#include "engine/operations/RowFiltering.h"
#include "support/TestRandom.h"

namespace {
// The rows with a cell, as TabularDataset::row gives it, that the pattern matches on its own.
RowIndices matchCellByCell(const TabularDataset& dataset, const std::string& pattern, bool caseSensitive) {
    CellRegexMatcher matcher(pattern, caseSensitive, {});
    RowIndices rows;
    for (std::int64_t index = 0; index < dataset.rowCount(); ++index) {
        for (const std::string& cell : *dataset.row(index)) {
            if (matcher.matches(cell)) {
                rows.push_back(index);
                break;
            }
        }
    }
    return rows;
}

// Pieces of cells: ASCII of both cases, quotes and delimiters, and characters that case-insensitive
// matching folds onto ASCII letters (long s, Kelvin sign, sharp s, the fi ligature).
const char* const kPieces[] = {"a",        "S",
                               "k",        "\"",
                               ",",        " ",
                               "9007",     "5",
                               "ss",       "x\"y",
                               "\xC5\xBF", "\n",
                               "5\r\n",    "\xE2\x84\xAA",
                               "\xC3\x9F", "\xEF\xAC\x81",
                               "fi",       "AB",
                               "-",        ".",
                               "\xC3\xA9", "s"};

std::string randomCsv(TestRandom& random, int rows) {
    std::string text = "h1,h2,h3\n";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 3; ++column) {
            std::string cell;
            for (unsigned n = random.next(5); n > 0; --n) cell += random.pick(kPieces);
            if (cell.find_first_of(",\"\r\n") != std::string::npos) {
                std::string quoted = "\"";
                for (char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                cell = quoted + "\"";
            }
            text += (column ? "," : "") + cell;
        }
        text += "\n";
    }
    return text;
}

// Patterns around literals taken from the data, with the syntax the literal reader must see through.
std::string randomPattern(TestRandom& random) {
    const char* literals[] = {"ss", "SS", "k", "K", "9007", "fi", "FI", "ab", "a\"", "x\"y", "s,a", "\\.", "-5", "a b"};
    const char* around[] = {"",     "^",       "$",     ".",       ".*",      "^",       "$",  "\\n", "+$",
                            "\\d",  "(a|s)",   "[ks]",  "\\w+",    "?",       "*",       "+",  "{2}", "|k",
                            "(?i)", "\\Qa\\E", "[^,]*", "(?:ss)+", "\\x{53}", "\\u017F", "\\S"};
    std::string pattern;
    for (unsigned n = 1 + random.next(3); n > 0; --n) {
        pattern += random.pick(around);
        pattern += random.pick(literals);
    }
    pattern += random.pick(around);
    return pattern;
}
}  // namespace

TEST(RegexRequiredLiteral, ReadsOnlyWhatEveryMatchMustHold) {
    const std::pair<const char*, const char*> cases[] = {
        {"^9007.*5$", "9007"},
        {"customs hold", "customs hold"},
        {"ab?cd", "cd"},  // b may be missing, so the run stops before it
        {"abcd*e", "abc"},
        {"xy+z", "xy"},  // y at least once: kept, but the run ends
        {"a{2}bc", "bc"},
        {"a\\.b\\d", "a.b"},  // escaped punctuation is literal, \d ends the run
        {"(abc)def", "def"},  // groups are not looked into
        {"[abc]xyz", "xyz"},
        {"[]x]yz", "yz"},
        {"caf\xC3\xA9s", "caf"},  // non-ASCII ends a run
        {"a|b", ""},              // alternation: nothing is required
        {"(?i)abc", ""},          // inline flags change the rest
        {"\\Qab\\E", ""},         // quoting is not read
        {"\\x41bc", ""},          // escapes with arguments are not read
        {"\\1ab", ""},
        {"abc(", ""},  // an unbalanced group
    };
    for (const auto& [pattern, literal] : cases) EXPECT_EQ(requiredRegexLiteral(pattern), literal) << pattern;

    const std::tuple<const char*, const char*, const char*> anchored[] = {
        {"^9007.*5$", "9007", "5"}, {"^ab+c", "ab", ""},  // b at least once: the prefix ends with it
        {"x\\.y$", "", "x.y"},                            // escaped punctuation
        {"ab+c$", "", "c"},         {"^a?b", "", ""},    {"\\^ab\\$", "", ""},  // escaped anchors are characters
        {"^abc$", "abc", "abc"},    {"^a|b$", "", ""},
    };
    for (const auto& [pattern, prefix, suffix] : anchored) {
        const AnchoredRegexLiterals literals = anchoredRegexLiterals(pattern);
        EXPECT_EQ(literals.prefix, prefix) << pattern;
        EXPECT_EQ(literals.suffix, suffix) << pattern;
    }
}

TEST(RegexRequiredLiteral, PrefilteredSearchNeverDropsARowTheCellMatcherAccepts) {
    TestRandom random{2024};
    for (int round = 0; round < 4; ++round) {
        DatasetPtr csv = loadCsv(randomCsv(random, 200));
        ASSERT_EQ(csv->rowCount(), 200);
        const ParallelRanges::ScopedGrain grain(round % 2 ? 7 : SIZE_MAX);  // ranges too, every other round
        for (int p = 0; p < 60; ++p) {
            const std::string pattern = randomPattern(random);
            for (bool caseSensitive : {false, true}) {
                EXPECT_EQ(filterRowIndices(*csv, pattern, true, caseSensitive),
                          matchCellByCell(*csv, pattern, caseSensitive))
                    << "pattern '" << pattern << "' case-sensitive " << caseSensitive;
            }
        }
    }
    // '$' also matches before a line terminator that ends the cell.
    DatasetPtr ends = loadCsv("h\n\"ab5\n\"\n\"ab5\r\n\"\nab5x\n\"\xC5\xBFs5\"\n");
    for (const char* pattern : {"b5$", "^ab5$", "S5$"}) {
        EXPECT_EQ(filterRowIndices(*ends, pattern, true, false), matchCellByCell(*ends, pattern, false)) << pattern;
    }
    // JSON rows spell cells with escapes; the literal must still be found where the cell holds it.
    DatasetPtr json = TabularEngine::loadData(
        ByteBuffer::copyOf(
            "{\"a\":\"\\u0073s\",\"b\":1}\n{\"a\":\"x\\\"y\",\"b\":2.50}\n{\"a\":\"\xC5\xBFS\",\"b\":9007e0}\n"),
        std::nullopt, "r.jsonl", TabularFormat::jsonl);
    for (const char* pattern : {"ss", "x\"y", "2\\.5", "9007", "SS"}) {
        for (bool caseSensitive : {false, true}) {
            EXPECT_EQ(filterRowIndices(*json, pattern, true, caseSensitive),
                      matchCellByCell(*json, pattern, caseSensitive))
                << pattern;
        }
    }
}

TEST(CellRegexMatcher, MatchesInPlaceThroughAWindowThatMovesAlongTheBytes) {
    TestRandom random{5};
    std::string data;
    std::vector<std::pair<std::size_t, std::size_t>> cells;
    for (int i = 0; i < 400; ++i) {
        std::string cell;
        for (unsigned n = 1 + random.next(4); n > 0; --n) cell += random.pick(kPieces);
        cells.emplace_back(data.size(), cell.size());
        data += cell + ",";
    }
    for (const char* pattern : {"^s", "a$", "\\bk", "ss", "^9007.*5$", "(?<=,)a", "S(?=\")"}) {
        for (std::int64_t window : {7, 16, 64, 1 << 20}) {  // shorter, about as long as and longer than cells
            CellRegexMatcher inPlace(pattern, false, data, window);
            CellRegexMatcher alone(pattern, false, {});
            for (const auto& [start, size] : cells) {
                const std::string_view cell(data.data() + start, size);
                EXPECT_EQ(inPlace.matches(cell), alone.matches(std::string(cell))) << pattern << " on " << cell;
            }
        }
    }
}
