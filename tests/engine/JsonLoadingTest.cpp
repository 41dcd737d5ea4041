// Loading JSON Lines and JSON arrays through the load entry: row index, headers, the rewritten
// array buffer and every load error with its user-facing text.
#include <gtest/gtest.h>

#include <limits>

#include <simdjson.h>

#include "engine/formats/TabularEngine.h"
#include "engine/core/TabularEngineError.h"
#include "support/LoadError.h"
#include "support/TempDir.h"

namespace {
using Texts = std::vector<std::string>;

// Each cell is followed by a bar, so the bars count the cells and an empty cell still shows:
// "1||3|" is three cells with the middle one empty. An expected text therefore fails on a missing
// or extra column too.
Texts rowsOf(const TabularDataset& dataset) {
    Texts rows;
    for (std::int64_t i = 0; i < dataset.rowCount(); ++i) {
        std::string joined;
        for (const std::string& cell : *dataset.row(i)) joined += cell + "|";
        rows.push_back(joined);
    }
    return rows;
}

// Gives the row's bytes as the index delimits them, before any cell is parsed. It tells apart rows
// that rowsOf shows alike, such as "not json" and "[1,2]", which both have only empty cells there.
Texts rawRowsOf(const TabularDataset& dataset) {
    Texts rows;
    for (std::int64_t i = 0; i < dataset.rowCount(); ++i) rows.push_back(dataset.rawRowSlice(i));
    return rows;
}

// Lowers the longest indexable row for one test.
struct MaximumRowLength {
    // The limit is set through a static function and so outlives the dataset under test; the
    // destructor resets it even when an ASSERT leaves the test early. It resets to the 32-bit
    // maximum, not to the previous value, so two of these must not be nested.
    explicit MaximumRowLength(std::uint64_t length) { TabularEngine::setMaximumRowLengthForTesting(length); }
    ~MaximumRowLength() { TabularEngine::setMaximumRowLengthForTesting(std::numeric_limits<std::uint32_t>::max()); }
};
}  // namespace

TEST(JsonLinesLoading, HeadersAreTheUnionOfSortedKeysInFirstSeenOrder) {
    TempDir dir;
    DatasetPtr dataset = TabularEngine::loadFile(dir.write("t.jsonl", "{\"b\":1,\"a\":2}\n{\"c\":3,\"a\":1}\n"));
    EXPECT_EQ(dataset->format, TabularFormat::jsonl);
    EXPECT_EQ(dataset->delimiter, ',');
    EXPECT_EQ(dataset->headers, (Texts{"a", "b", "c"}));
    // The second row gives c before a and has no b: its cells follow the headers, not the order of
    // its own keys.
    EXPECT_EQ(rowsOf(*dataset), (Texts{"2|1||", "1||3|"}));
    // Columns b and c each have a row without the key, and such empty cells do not stop a column
    // from being typed as integer.
    EXPECT_EQ(dataset->columnTypes, (std::vector<ColumnType>(3, ColumnType::integer)));

    // The first row gives z twice: it makes one column, and the later value, 4, is the one shown.
    // Sorting follows code points, so A (U+0041) comes before z (U+007A) and z before U+00E9. B
    // and a are new in the second row and go behind, sorted only among themselves.
    DatasetPtr codePoints =
        TabularEngine::loadFile(dir.write("u.jsonl", "{\"\xC3\xA9\":1,\"z\":2,\"A\":3,\"z\":4}\n{\"B\":1,\"a\":2}\n"));
    EXPECT_EQ(codePoints->headers, (Texts{"A", "z", "\xC3\xA9", "B", "a"}));
    EXPECT_EQ(codePoints->cell(0, 1), "4");
}

TEST(JsonLinesLoading, EveryNonBlankLineIsARowWithoutItsSurroundingWhiteSpace) {
    TempDir dir;
    // Mixes the line ends LF, CR LF and a lone CR. The CR on either side of "not json" ends a line
    // by itself, and the last row has no line end at all.
    const std::string text = "\xEF\xBB\xBF  {\"a\":1}  \r\n\r\n \t \n\rnot json\r[1,2]\n\t{\"a\":\"x y\"}\t";
    DatasetPtr dataset = TabularEngine::loadFile(dir.write("t.jsonl", text));
    EXPECT_EQ(rawRowsOf(*dataset), (Texts{"{\"a\":1}", "not json", "[1,2]", "{\"a\":\"x y\"}"}));
    // Lines that are no JSON object keep their place as rows with empty cells, so row numbers
    // still match the non-blank lines.
    EXPECT_EQ(rowsOf(*dataset), (Texts{"1|", "|", "|", "x y|"}));
    // Offsets count from the start of the file: 3 bytes of byte order mark and 2 spaces precede
    // the first brace.
    EXPECT_EQ(dataset->rowOffsets[0], 5u);
    EXPECT_EQ(dataset->fileSizeBytes, static_cast<std::int64_t>(text.size()));
}

TEST(JsonLinesLoading, HeadersComeFromTheSampledRowsOnly) {
    // 10,000 rows: rows 0-1023, then every 8th row from 1024 are read.
    std::string text;
    for (int row = 0; row < 10000; ++row) {
        text += "{\"id\":" + std::to_string(row);
        // 1500 - 1024 = 476 is no multiple of 8, so this row is not sampled, while 1032 = 1024 + 8
        // is. Row 1033 is the direct neighbour of a sampled row and shows that only the exact step
        // counts.
        if (row == 1500) text += ",\"late\":1";
        if (row == 1032) text += ",\"sampled\":1";
        if (row == 1033) text += ",\"skipped\":1";
        if (row == 9999) text += ",\"last\":1";  // 1024 + 1121 * 8 = 9992 is the last sampled row
        text += "}\n";
    }
    TempDir dir;
    DatasetPtr dataset = TabularEngine::loadFile(dir.write("big.jsonl", text));
    EXPECT_EQ(dataset->rowCount(), 10000);
    EXPECT_EQ(dataset->headers, (Texts{"id", "sampled"}));
    // A row left out of the sample is still indexed and its known keys are read; only its unseen
    // key "late" has no column.
    EXPECT_EQ(dataset->cell(1500, 0), "1500");

    // Up to 4096 rows every row is read.
    std::string small;
    // The new key sits in row 4095, which a step of 8 from row 1024 would miss (3071 is no
    // multiple of 8), so the header z proves that every row was read.
    for (int row = 0; row < 4096; ++row) small += row == 4095 ? "{\"z\":1}\n" : "{\"a\":1}\n";
    EXPECT_EQ(TabularEngine::loadFile(dir.write("small.jsonl", small))->headers, (Texts{"a", "z"}));
}

TEST(JsonLinesLoading, InvalidUtf8IsRepaired) {
    TempDir dir;
    // 0xFF can never occur in UTF-8, and 0xC3 starts a two-byte character that the closing quote
    // cuts off. Each becomes one U+FFFD, and the quote must survive the repair or the string would
    // not end.
    DatasetPtr dataset = TabularEngine::loadFile(dir.write("t.jsonl", "{\"k\xFF\":\"v\xC3\"}\n"));
    EXPECT_EQ(dataset->headers, (Texts{"k\xEF\xBF\xBD"}));
    EXPECT_EQ(dataset->cell(0, 0), "v\xEF\xBF\xBD");
}

TEST(JsonLoading, LoneSurrogateEscapesBecomeTheReplacementCharacter) {
    // Half a surrogate pair names no character; the row keeps its other cells and shows U+FFFD.
    TempDir dir;
    // The second line holds a lone low half, then a valid pair that must stay one character
    // (U+1F600), then an escaped backslash followed by the plain letters ud800, which is no escape
    // and must not be replaced. The nested object shows that values displayed as JSON text are
    // repaired too.
    const std::string lines =
        "{\"a\":\"x\\ud800y\",\"b\":\"q\"}\n"
        "{\"a\":\"\\udc00\\ud83d\\ude00\\\\ud800\",\"b\":{\"n\":\"\\uDBFF\"}}\n";
    const Texts expected[] = {{"x\xEF\xBF\xBDy", "q"},
                              {"\xEF\xBF\xBD\xF0\x9F\x98\x80\\ud800", "{\"n\":\"\xEF\xBF\xBD\"}"}};
    // The same two rows go through both loaders: as lines, and joined with a comma inside brackets
    // as an array.
    for (const auto& [name, bytes] :
         {std::pair{"s.jsonl", lines}, std::pair{"s.json", "[" + lines.substr(0, lines.find('\n')) + "," +
                                                               lines.substr(lines.find('\n') + 1) + "]"}}) {
        DatasetPtr dataset = TabularEngine::loadFile(dir.write(name, bytes));
        ASSERT_EQ(dataset->rowCount(), 2) << name;
        EXPECT_EQ(*dataset->row(0), expected[0]) << name;
        EXPECT_EQ(*dataset->row(1), expected[1]) << name;
    }
}

TEST(JsonArrayLoading, RewritesObjectsAsCompactSortedLines) {
    TempDir dir;
    // One input for all the rewriting rules: elements that are no objects are dropped, keys are
    // sorted at every depth, the last of two equal keys wins, and the 30-digit number keeps its
    // digits instead of being rounded. The empty object still makes a row.
    const std::string text =
        "\xEF\xBB\xBF [ {\"b\" : 1, \"a\" : \"x/y\"} , 5, \"s\", null, [1],\n"
        " {\"c\": [1, {\"z\":0,\"y\":1}], \"a\": 2, \"a\": 3, \"n\": 123456789012345678901234567890},"
        " {} ]\n";
    DatasetPtr dataset = TabularEngine::loadFile(dir.write("t.json", text));
    EXPECT_EQ(dataset->format, TabularFormat::json);
    EXPECT_EQ(dataset->delimiter, ',');
    const std::string expected =
        "{\"a\":\"x\\/y\",\"b\":1}\n"
        "{\"a\":3,\"c\":[1,{\"y\":1,\"z\":0}],\"n\":123456789012345678901234567890}\n"
        "{}\n";
    EXPECT_EQ(dataset->data.view(), expected);
    // The size is that of the rewritten text, not of the file, unlike JSON Lines, where the byte
    // order mark and blank lines count.
    EXPECT_EQ(dataset->fileSizeBytes, static_cast<std::int64_t>(expected.size()));
    const std::size_t secondStart = expected.find('\n') + 1;
    // Offsets and lengths refer to the rewritten buffer, and a length leaves out the row's line
    // feed.
    EXPECT_EQ(dataset->rowOffsets[1], secondStart);
    EXPECT_EQ(dataset->rowLengths[1], expected.find('\n', secondStart) - secondStart);
    EXPECT_EQ(dataset->headers, (Texts{"a", "b", "c", "n"}));
    // The cell shows x/y: the escaped slash exists only in the stored row and is undone when the
    // cell is read.
    EXPECT_EQ(rowsOf(*dataset),
              (Texts{"x/y|1|||", "3||[1,{\"y\":1,\"z\":0}]|123456789012345678901234567890|", "||||"}));
}

TEST(JsonArrayLoading, RowsAreRightWhateverRoomTheInputLeaves) {
    // Rows are written over the input while they fit behind the parser: escapes that grow the
    // text move them to a buffer of their own midway, and indented input is copied out smaller.
    TempDir dir;
    struct Case {
        std::string input;
        std::string data;
    };
    // In the first case the second object grows from 12 to 16 bytes. With line feeds the first two
    // rows need 8 + 17 = 25 bytes, but the input up to that object's end has only 21. In the
    // second case the row needs 11 bytes and the whole input has 9.
    const Case cases[] = {
        {"[{\"a\":1},{\"b\":\"////\"},{\"a\":2}]", "{\"a\":1}\n{\"b\":\"\\/\\/\\/\\/\"}\n{\"a\":2}\n"},
        {"{\"a\":\"/\"}", "{\"a\":\"\\/\"}\n"},
        {"[\n    {\n        \"b\": 1,\n        \"a\": [\n            2\n        ]\n    }\n]\n",
         "{\"a\":[2],\"b\":1}\n"},
    };
    for (const Case& c : cases) {
        DatasetPtr dataset =
            TabularEngine::loadData(ByteBuffer::copyOf(c.input), std::nullopt, "t.json", TabularFormat::json);
        EXPECT_EQ(dataset->data.view(), c.data) << c.input;
        // The last row and its line feed must end exactly at the end of the data, so no leftover
        // input follows the rows and the index fits the buffer they ended up in.
        EXPECT_EQ(dataset->rowOffsets.back() + dataset->rowLengths.back() + 1, c.data.size()) << c.input;
    }
}

TEST(JsonArrayLoading, LargeArraysAreRewrittenInOrder) {
    // Large enough to be rewritten in several parts where the machine has the threads for it.
    constexpr int kObjects = 60000;
    std::string input = "[";
    std::string expected;
    for (int i = 0; i < kObjects; ++i) {
        const std::string n = std::to_string(i);
        const std::string late = i == 45000 ? ",\"late\":\"x/y\"" : "";
        input += (i > 0 ? ",\n " : "") + std::string("{\"s\":\"v") + n + "\"" + late + ",\"i\":" + n + "}";
        expected += "{\"i\":" + n + (i == 45000 ? ",\"late\":\"x\\/y\"" : "") + ",\"s\":\"v" + n + "\"}\n";
        // The two elements that are no objects shift the element count from here on, so row
        // numbers are right only if objects alone are counted across the parts.
        if (i == 20000) input += ", 7, [1]";
    }
    DatasetPtr dataset =
        TabularEngine::loadData(ByteBuffer::copyOf(input + "]"), std::nullopt, "big.json", TabularFormat::json);
    EXPECT_EQ(dataset->data.view(), expected);
    ASSERT_EQ(dataset->rowCount(), kObjects);
    // Only object 45000 has "late", so it comes after i and s, although it sorts between them
    // within its own row.
    EXPECT_EQ(dataset->headers, (Texts{"i", "s", "late"}));
    EXPECT_EQ(dataset->cell(59999, 1), "v59999");
    EXPECT_EQ(dataset->cell(45000, 2), "x/y");

    // The first fault in document order is the one reported, whichever part meets it.
    std::string faulty = input;
    // Replaces the opening brace of object 50000 and so puts a broken literal in front of its
    // other keys. The error names the byte where that object starts, not the byte of the literal.
    faulty.replace(faulty.find("{\"s\":\"v50000\""), 1, "{\"s\":tru,");
    // The unnamed TempDir lives until the end of the full expression, so it outlasts the load.
    EXPECT_EQ(loadError(TempDir().write("f.json", faulty + "]")),
              std::string("Unable to parse file: Invalid JSON: ") + simdjson::error_message(simdjson::T_ATOM_ERROR) +
                  " (in the value at byte " + std::to_string(faulty.find("{\"s\":tru,")) + ")");
    // Ordinary rows are at most 24 bytes long, as {"i":59999,"s":"v59999"} is; the row with "late"
    // has 38 and is the only one over 30. Objects are numbered from 1 without the skipped
    // elements, so index 45000 is reported as 45001.
    MaximumRowLength limit(30);
    EXPECT_EQ(loadError(TempDir().write("l.json", input + "]")),
              "Unable to parse file: Object 45001 of the JSON array is longer than 30 bytes, the longest row that "
              "can be indexed.");
}

TEST(JsonArrayLoading, StringsWithEscapesAndBracketsDoNotCutTheArray) {
    // Escaped quotes, backslash runs and structural characters inside strings, at every offset
    // around the 64-byte blocks the outline scans.
    std::string input = "[";
    Texts cells;
    // 140 paddings cover more than two blocks of 64 bytes, so the escapes meet a block's edge at
    // each possible position.
    for (int pad = 0; pad < 140; ++pad) {
        const std::string x(static_cast<std::size_t>(pad), 'x');
        // The string holds an escaped backslash, an escaped quote, brackets, and a final escaped
        // backslash, after which the quote really closes it. The element "\\" that follows repeats
        // that ending outside an object and makes no row.
        input += "{\"k\":\"" + x + R"(\\\",]}[{\\"}, "\\", )";
        cells.push_back(x + "\\\",]}[{\\");
    }
    // The loop leaves a trailing comma, so one more element is needed. Its bracket lies behind an
    // escaped quote, still inside the string, and must not close the array.
    input += R"("\"]")"
             "]";
    DatasetPtr dataset =
        TabularEngine::loadData(ByteBuffer::copyOf(input), std::nullopt, "e.json", TabularFormat::json);
    ASSERT_EQ(dataset->rowCount(), 140);
    for (std::int64_t row = 0; row < 140; ++row) EXPECT_EQ(dataset->cell(row, 0), cells[static_cast<std::size_t>(row)]);

    // In the first text the escaped quote leaves the string open to the end; in the second the
    // string closes properly, but a stray quote opens another. The rest have surplus or crossed
    // brackets and missing or surplus commas.
    const std::string broken[] = {R"(["a\"])", R"([{"a":"\\"}"])", R"([1]])", R"([{]})", R"([1,])", R"([,1])", "[1 2]"};
    for (const std::string& text : broken) {
        try {
            TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "b.json", TabularFormat::json);
            ADD_FAILURE() << text << " loaded";
        } catch (const TabularEngineError& error) {
            // Searching backwards from position 0 can match only at the start, so this checks a
            // prefix. message() comes without the "Unable to parse file: " that loadError's texts
            // carry.
            EXPECT_EQ(error.message().rfind("Invalid JSON: ", 0), 0u) << text << " → " << error.what();
        }
    }
}

TEST(JsonArrayLoading, MixedElementsAndSingleObjects) {
    TempDir dir;
    DatasetPtr mixed = TabularEngine::loadFile(dir.write("m.json", "[{\"a\":1}, 5, {\"b\":2}]"));
    EXPECT_EQ(mixed->headers, (Texts{"a", "b"}));
    EXPECT_EQ(rowsOf(*mixed), (Texts{"1||", "|2|"}));

    // With the format given as json, a lone object loads like an array of one and gets the same
    // rewritten form with its line feed.
    DatasetPtr single =
        TabularEngine::loadData(ByteBuffer::copyOf("{\"a\":1}"), std::nullopt, "s.json", TabularFormat::json);
    EXPECT_EQ(single->format, TabularFormat::json);
    EXPECT_EQ(single->data.view(), "{\"a\":1}\n");
    EXPECT_EQ(rowsOf(*single), (Texts{"1|"}));

    const std::string plain = "[{\"a\":\"\xC3\xA9\"}]";
    DatasetPtr withoutMark = TabularEngine::loadFile(dir.write("p.json", plain));
    DatasetPtr withMark = TabularEngine::loadFile(dir.write("b.json", "\xEF\xBB\xBF" + plain));
    EXPECT_EQ(withMark->data.view(), withoutMark->data.view());
    EXPECT_EQ(withMark->headers, withoutMark->headers);

    DatasetPtr repaired = TabularEngine::loadFile(dir.write("r.json", "[{\"a\":\"x\xFF\"}, 1, {\"b\xFE\":2}]"));
    EXPECT_EQ(repaired->headers, (Texts{"a", "b\xEF\xBF\xBD"}));
    EXPECT_EQ(rowsOf(*repaired), (Texts{"x\xEF\xBF\xBD||", "|2|"}));
    // The bad byte is repaired first, so the complaint is about the document being a string and
    // not about its encoding.
    EXPECT_EQ(loadError(dir.write("s.json", "\"x\xFF\"")), "Unable to parse file: Expected a JSON array of objects.");
}

TEST(JsonLoading, FailuresCarryTheirUserFacingText) {
    TempDir dir;
    struct Case {
        std::string name;
        std::string bytes;
        std::string error;
    };
    // The texts keep three situations apart: nothing there at all, content without a single
    // object, and objects without a key. An empty object is no error in itself, only when no other
    // row supplies a key.
    const Case cases[] = {
        {"blank.jsonl", " \n\r\n\t", "The selected file is empty."},
        {"bom.jsonl", "\xEF\xBB\xBF\n", "The selected file is empty."},
        {"bad.jsonl", "not json\n[1]\n{\"a\":tru}\n",
         "Unable to parse file: No valid JSON objects found in JSONL file."},
        {"keyless.jsonl", "{}\n{ }\n", "Unable to parse file: No valid JSON objects found in JSONL file."},
        {"empty.json", "[]", "The selected file is empty."},
        {"spaced.json", " [ ]\n", "The selected file is empty."},
        {"numbers.json", "[1, 2]", "Unable to parse file: JSON array contains no object elements."},
        {"keyless.json", "[{}]", "Unable to parse file: No object keys found in JSON array."},
        {"keyless2.json", "[{}, 1, {}]", "Unable to parse file: No object keys found in JSON array."},
        {"number.json", "42", "Unable to parse file: Expected a JSON array of objects."},
        {"string.json", " \"x\" ", "Unable to parse file: Expected a JSON array of objects."},
        {"null.json", "null", "Unable to parse file: Expected a JSON array of objects."},
        // An object spread over lines starts like JSON Lines, but a .json file was to be an array.
        {"object.json", "{\n  \"a\": 1\n}\n", "Unable to parse file: Expected a JSON array of objects."},
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(dir.write(c.name, c.bytes)), c.error) << c.name;

    // Documents that are not JSON report simdjson's description of the fault.
    const std::string notJson[] = {"[{\"a\":1}",       "[{\"a\":1}] x",
                                   "[{\"a\":1}, tru]", "[{\"a\":01}]",
                                   "[{\"a\":1},]",     "42 43",
                                   "[\"a\nb\"]",       "  ",
                                   "[{\"a\" 1}]",      "nul"};
    for (const std::string& bytes : notJson) {
        const std::string error = loadError(dir.write("x.json", bytes));
        EXPECT_EQ(error.rfind("Unable to parse file: Invalid JSON: ", 0), 0u) << bytes << " → " << error;
        // The fixed prefix is 36 characters long, so this asks for at least five characters of
        // description after it.
        EXPECT_GT(error.size(), 40u) << bytes;
    }
    // Bytes count from 0: the object fills bytes 1 to 7, then come the comma, a space and the
    // faulty value at 10.
    EXPECT_EQ(loadError(dir.write("x.json", "[{\"a\":1}, tru]")), std::string("Unable to parse file: Invalid JSON: ") +
                                                                      simdjson::error_message(simdjson::T_ATOM_ERROR) +
                                                                      " (in the value at byte 10)");
}

TEST(JsonLoading, RowsLongerThanTheIndexCanHoldFailTheLoad) {
    TempDir dir;
    MaximumRowLength limit(10);
    const std::string fits = "{\"a\":\"xy\"}";  // exactly 10 bytes
    // The spaces around the row do not count towards its length; with them the line would be over
    // the limit.
    EXPECT_EQ(TabularEngine::loadFile(dir.write("ok.jsonl", "  " + fits + "  \n"))->rowCount(), 1);
    // The object takes 12 bytes in the file but 10 once rewritten, and the rewritten length is
    // what the limit applies to.
    EXPECT_EQ(TabularEngine::loadFile(dir.write("ok.json", "[ {\"a\" : \"xy\"} ]"))->rowCount(), 1);
    EXPECT_EQ(loadError(dir.write("long.jsonl", fits + "\n{\"a\":\"xyz\"}\n")),
              "Unable to parse file: Line 2 is longer than 10 bytes, the longest row that can be indexed.");
    // The line is counted in the file, blank lines and CR LF ends included.
    EXPECT_EQ(loadError(dir.write("blank.jsonl", "\n\n" + fits + "\r\n\r\n  {\"a\":\"xyz\"}\n")),
              "Unable to parse file: Line 5 is longer than 10 bytes, the longest row that can be indexed.");
    EXPECT_EQ(loadError(dir.write("long.json", "[" + fits + ",{\"a\":\"xyz\"}]")),
              "Unable to parse file: Object 2 of the JSON array is longer than 10 bytes, the longest row that can "
              "be indexed.");
}
