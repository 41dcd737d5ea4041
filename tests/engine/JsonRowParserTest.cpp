// Decoding one JSON row into cell texts: value kinds, invalid rows, repeated keys, rows parsed in
// place inside a larger buffer, and decoding from several threads at once.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/ByteBuffer.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/json/JsonLoading.h"

namespace {
using Cells = std::vector<std::string>;

// Parses `row` as it lies in a padded buffer of its own.
Cells parse(std::string_view row, const Cells& headers) {
    // The buffer owns the bytes and `view()` only points into them, so it is a named local that
    // outlives the call; the returned cells are strings of their own.
    const ByteBuffer buffer = ByteBuffer::copyOf(row);
    // The row is given as a half-open byte range, here 0 to `row.size()`, so the padding behind it
    // is not part of the row.
    return TabularEngine::parseJSONLRow(buffer.view(), 0, static_cast<std::int64_t>(row.size()), headers);
}

// Wraps the value as the only member of an object and asks for that one header, so the result has
// exactly one cell. A rejected row also gives an empty cell, so an expected "" does not by itself
// show that the value was accepted.
std::string cellOf(const std::string& valueText) { return parse("{\"v\":" + valueText + "}", {"v"})[0]; }
}  // namespace

// Strings lose their escapes and null becomes empty. Integers keep their digits however long:
// 9007199254740993 is 2^53 + 1, which a double cannot hold. Numbers with a fraction or exponent
// are rewritten from their value, so 1.0 gives 1, but 1e400 overflows a double and keeps its
// source text. Objects are written compactly with sorted keys and escaped slashes, while numbers
// inside arrays keep their spelling, as 1.50 does.
TEST(ParseJSONLRow, CellTextOfEachKindOfValue) {
    struct Case {
        std::string json;
        std::string cell;
    };
    const Case cases[] = {
        {R"("x")", "x"},
        {R"("")", ""},
        {R"("a\"b\\c\/d\u00e9\n")", "a\"b\\c/d\xC3\xA9\n"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"null", ""},
        {"false", "false"},
        {"true", "true"},
        {"0", "0"},
        {"-42", "-42"},
        {"9007199254740993", "9007199254740993"},
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"-123456789012345678901234567890", "-123456789012345678901234567890"},
        {"1.0", "1"},
        {"1e2", "100"},
        {"-2.50", "-2.5"},
        {"1E+21", "1000000000000000000000"},
        {"0.1", "0.1"},
        {"3.14159", "3.14159"},
        {"1.5e-7", "1.5e-07"},
        {"1e400", "1e400"},
        {R"({"z":1,"y":[1,2]})", R"({"y":[1,2],"z":1})"},
        {R"({"b":{"d":null,"c":true},"a":"p/q"})", R"({"a":"p\/q","b":{"c":true,"d":null}})"},
        {R"({"k":1,"k":2})", R"({"k":2})"},
        {R"([ 1.50 , "x" , [ ] , { } ])", R"([1.50,"x",[],{}])"},
    };
    for (const Case& c : cases) EXPECT_EQ(cellOf(c.json), c.cell) << c.json;
}

// One error anywhere blanks the whole row, even under a key no header asks for: in
// `{"zz":truth,"a":1}` the cell for `a` is empty although its own value is fine. The result still
// has one cell per header, so callers can index it without checking.
TEST(ParseJSONLRow, RowsThatAreNoJsonObjectGiveEmptyCells) {
    const Cells headers{"a", "b"};
    const Cells empty{"", ""};
    const std::string rows[] = {
        "not json",
        "[1,2]",
        "42",
        R"("a")",
        R"({"a":1,})",
        R"({"a":1} x)",
        R"({"a":1)",
        R"({"a":01})",
        R"({"a":1.})",
        R"({"a":-})",
        R"({"a":tru})",
        R"({"a":nul})",
        R"({"a":"x"y})",
        R"({"a":[1,2}})",
        R"({"a" 1})",
        R"({"a":1}{"b":2})",
        R"({"a":1,"b":12abc})",
        R"({"zz":truth,"a":1})",
        "{\"a\":\"tab\there\"}",
        "",
    };
    for (const std::string& row : rows) EXPECT_EQ(parse(row, headers), empty) << row;
    // The number of cells follows the headers, not the row: a valid row with no headers gives an
    // empty list.
    EXPECT_EQ(parse(R"({"a":1})", {}), Cells{});
}

TEST(ParseJSONLRow, LastOfRepeatedKeysWinsAndMissingKeysAreEmpty) {
    // The second `a` replaces 1 with 3, and `c`, which the row lacks, still gets its place as an
    // empty cell.
    EXPECT_EQ(parse(R"({"a":1,"b":2,"a":3})", {"a", "b", "c"}), (Cells{"3", "2", ""}));
    // A later null counts as the last value too, so it clears the 1 instead of leaving it.
    EXPECT_EQ(parse(R"({"a":1,"a":null})", {"a"}), (Cells{""}));
    // Cells come in header order, whatever the order of the keys in the row.
    EXPECT_EQ(parse(R"({"b":2,"a":1})", {"a", "b"}), (Cells{"1", "2"}));
    // A header listed twice is filled in both places, so a lookup that stops at the first matching
    // header would fail here.
    EXPECT_EQ(parse(R"({"a":1})", {"a", "a"}), (Cells{"1", "1"}));
    EXPECT_EQ(parse(R"({"a\u0062":5})", {"ab"}), (Cells{"5"}));
}

TEST(ParseJSONLRow, InvalidUtf8IsRepairedNotRejected) {
    // Each bad byte becomes U+FFFD, the bytes EF BF BD, in values and in keys alike. The lone lead
    // byte C3 stands right before the closing quote, which must not be swallowed as its
    // continuation; the repaired key then matches the header spelled with EF BF BD.
    EXPECT_EQ(parse("{\"a\":\"x\xFFy\",\"b\xC3\":1}", {"a", "b\xEF\xBF\xBD"}), (Cells{"x\xEF\xBF\xBDy", "1"}));
}

TEST(ParseJSONLRow, ReadsARowInPlaceWithoutLookingPastItsEnd) {
    // Each slice is followed by bytes that would complete or change it if they were read.
    const ByteBuffer buffer = ByteBuffer::copyOf(R"({"a":1}{"a":2}}  {"a":"x"} ")");
    // The three objects lie at bytes 0–7, 7–14 and 17–26, ends excluded, in a text of 28 bytes.
    const std::string_view data = buffer.view();
    const Cells headers{"a"};
    EXPECT_EQ(TabularEngine::parseJSONLRow(data, 0, 7, headers), (Cells{"1"}));
    EXPECT_EQ(TabularEngine::parseJSONLRow(data, 7, 14, headers), (Cells{"2"}));
    EXPECT_EQ(TabularEngine::parseJSONLRow(data, 7, 13, headers), (Cells{""}));   // `{"a":2` then `}`
    EXPECT_EQ(TabularEngine::parseJSONLRow(data, 17, 24, headers), (Cells{""}));  // `{"a":"x` then `"}`
    EXPECT_EQ(TabularEngine::parseJSONLRow(data, 17, 26, headers), (Cells{"x"}));
    // An end of 99 lies beyond the 28 bytes and is answered like an invalid row, with empty cells.
    EXPECT_EQ(TabularEngine::parseJSONLRow(data, 0, 99, headers), (Cells{""}));  // out of range
}

TEST(ParseJSONLRow, ThreadsDecodeConcurrently) {
    std::string lines;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    for (int i = 0; i < 400; ++i) {
        const std::string line = R"({"n":)" + std::to_string(i) + R"(,"s":"r)" + std::to_string(i) + R"(","o":{"y":)" +
                                 std::to_string(i) + R"(,"x":0}})";
        // Taken before the line is appended, so `lines.size()` is the offset where it will start;
        // the end leaves out the newline added next.
        ranges.emplace_back(lines.size(), lines.size() + line.size());
        lines += line + "\n";
    }
    const ByteBuffer buffer = ByteBuffer::copyOf(lines);
    const Cells headersA{"n", "o", "s"};
    // Differs from `headersA` in order and length. The threads alternate between the two lists, so
    // anything a decoder wrongly kept from the previous call's headers would show up in the next
    // cells.
    const Cells headersB{"s", "n"};
    // Each thread writes only its own element, so the counts need no lock.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (int i = 0; i < 400; ++i) {
                    const auto [start, end] = ranges[static_cast<std::size_t>(i)];
                    const std::string n = std::to_string(i);
                    const Cells a = TabularEngine::parseJSONLRow(buffer.view(), start, end, headersA);
                    const Cells b = TabularEngine::parseJSONLRow(buffer.view(), start, end, headersB);
                    // The row holds `o` as `{"y":5,"x":0}` for i = 5, and its cell has the keys
                    // sorted: `{"x":0,"y":5}`.
                    if (a != Cells{n, R"({"x":0,"y":)" + n + "}", "r" + n} || b != Cells{"r" + n, n}) ++failures[t];
                }
            }
        });
    }
    // The counts may be read only after every thread has ended.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}
