// Field parsing and the row index of delimited text: quotes open quoted fields only at a field start.
#include <gtest/gtest.h>

#include "engine/core/DelimitedDialect.h"
#include "engine/core/RowIndexer.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "engine/core/TabularEngineError.h"

namespace {
using Fields = std::vector<std::string>;

// Parses all of `line` as one row. `expected` is the least number of fields wanted: shorter rows
// are filled up with empty fields, longer ones keep their extras, and 0 asks for no filling.
Fields parse(std::string_view line, std::int64_t expected = 0, char delimiter = ',') {
    return TabularEngine::parseDelimitedRow(line, 0, static_cast<std::int64_t>(line.size()),
                                            static_cast<std::uint8_t>(delimiter), expected);
}

// Runs `bytes` through the whole dataset build without a file on disk. A failure comes out as the
// exception the build throws, which the tests below catch.
DatasetPtr build(std::string_view bytes, char delimiter = ',') {
    return TabularEngine::buildDelimitedDataset(ByteBuffer::copyOf(bytes), std::nullopt, "t.csv", TabularFormat::csv,
                                                static_cast<std::uint8_t>(delimiter),
                                                TabularEngine::currentTimeSeconds());
}

// Returns the rows as raw text, before any field parsing, so that a test can check where rows
// begin and end apart from how their fields are read.
std::vector<std::string> rawRows(const TabularDataset& dataset) {
    std::vector<std::string> rows;
    for (std::int64_t i = 0; i < dataset.rowCount(); ++i) rows.push_back(dataset.rawRowSlice(i));
    return rows;
}
}  // namespace

TEST(ParseDelimitedRow, FieldRules) {
    struct Case {
        std::string line;
        std::int64_t expected;
        Fields fields;
    };
    // The less obvious rules: text between a closing quote and the next delimiter is dropped
    // ("abc"xyz gives abc); a quote after other text is an ordinary character; an unclosed quote
    // runs to the end of the range; spaces stay. An empty line has no fields when none are
    // expected, yet a lone delimiter has two. In the last case 0xC3 starts a two-byte UTF-8
    // sequence that "(" can't continue, so only that byte becomes U+FFFD and "(" survives.
    const Case cases[] = {
        {"a,\"b,c\",d", 0, {"a", "b,c", "d"}},
        {"a,\"say \"\"hi\"\"\",b", 0, {"a", "say \"hi\"", "b"}},
        {"\"abc\"xyz,d", 0, {"abc", "d"}},
        {"x \"y\" z,1", 0, {"x \"y\" z", "1"}},
        {"a,b,", 0, {"a", "b", ""}},
        {",", 0, {"", ""}},
        {",a", 0, {"", "a"}},
        {"\"abc", 0, {"abc"}},
        {" a , b ", 0, {" a ", " b "}},
        {"1,2", 4, {"1", "2", "", ""}},
        {"1,2,3,4,5", 4, {"1", "2", "3", "4", "5"}},
        {"", 3, {"", "", ""}},
        {"", 0, {}},
        {"\"q\",", 0, {"q", ""}},
        {"x\xC3(y", 0, {"x\xEF\xBF\xBD(y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.line, c.expected), c.fields) << c.line;
}

TEST(ParseDelimitedRow, UsesTheGivenDelimiterAndRange) {
    EXPECT_EQ(parse("a;b,c;d", 0, ';'), (Fields{"a", "b,c", "d"}));
    EXPECT_EQ(parse("a\tb", 0, '\t'), (Fields{"a", "b"}));
    const std::string_view bytes = "xxa,byy";
    // The second number is an end offset, not a length: bytes 2 to 4 are "a,b", and the "yy" from
    // byte 5 on must stay out of the last field.
    EXPECT_EQ(TabularEngine::parseDelimitedRow(bytes, 2, 5, ',', 0), (Fields{"a", "b"}));
}

TEST(DelimitedRowIndex, QuotedLineBreaksStayInsideTheRow) {
    DatasetPtr dataset = build("id,note\n1,\"first line\nsecond line\"\n2,x\n");
    ASSERT_EQ(dataset->rowCount(), 2);
    EXPECT_EQ(*dataset->row(0), (Fields{"1", "first line\nsecond line"}));
    EXPECT_EQ(*dataset->row(1), (Fields{"2", "x"}));
}

TEST(DelimitedRowIndex, EveryLineEndingCountsAndEmptyLinesAreNoRows) {
    // Each \r and each \n ends a line, so \r\n leaves an empty line between its two bytes.
    // Dropping empty lines is what makes that pair count as one ending. The last row, "3", has no
    // line ending at all.
    DatasetPtr dataset = build("h\r\n\r\n1\r2\n\n3");
    EXPECT_EQ(dataset->headers, (Fields{"h"}));
    EXPECT_EQ(rawRows(*dataset), (Fields{"1", "2", "3"}));
}

TEST(DelimitedRowIndex, AQuoteOpensAQuotedFieldOnlyAtAFieldStart) {
    // If the quote in 5"3 opened a field, the line break after x would be taken as content and
    // both rows would merge into one.
    DatasetPtr inches = build("size,label\n5\"3,x\n6,y\n");
    ASSERT_EQ(inches->rowCount(), 2);
    EXPECT_EQ(*inches->row(0), (Fields{"5\"3", "x"}));
    EXPECT_EQ(*inches->row(1), (Fields{"6", "y"}));

    // The open quote takes everything up to the end of the text, final line break included, so
    // "2,x" becomes content of row 0 and not a row.
    DatasetPtr unclosed = build("a,b\n1,\"open\n2,x\n");  // the one case no reader can decide
    ASSERT_EQ(unclosed->rowCount(), 1);
    EXPECT_EQ(*unclosed->row(0), (Fields{"1", "open\n2,x\n"}));
}

TEST(DelimitedRowIndex, QuoteStateCarriesAcrossBlocks) {
    // A quoted field that spans many 64-byte blocks and holds line breaks and doubled quotes.
    std::string longField(200, 'q');
    // The field's content starts at byte 7 of the text, so these breaks fall at bytes 77 and 147,
    // in the second and third 64-byte blocks. Each is recognised as content only if the open quote
    // is remembered from an earlier block.
    longField[70] = '\n';
    longField[140] = '\r';
    std::string text = "a,b\n1,\"" + longField + "\"\"x\"\n2,\"" + std::string(130, 'z') + "\"\n3,y";
    DatasetPtr dataset = build(text);
    ASSERT_EQ(dataset->rowCount(), 3);
    EXPECT_EQ(dataset->cell(0, 1), longField + "\"x");
    EXPECT_EQ(dataset->cell(1, 1), std::string(130, 'z'));
    EXPECT_EQ(*dataset->row(2), (Fields{"3", "y"}));
}

TEST(DelimitedRowIndex, ByteOrderMarkIsSkipped) {
    // Were the three mark bytes kept, they would become part of the first header name, and "id"
    // would not match.
    DatasetPtr dataset = build("\xEF\xBB\xBFid,name\n1,a\n");
    EXPECT_EQ(dataset->headers, (Fields{"id", "name"}));
    EXPECT_EQ(dataset->rowCount(), 1);
}

TEST(DelimitedRowIndex, MissingHeaderIsAnEmptyFile) {
    // The first line is the header even when it is empty, so "\nid\n1" fails although text
    // follows. The second input has nothing after its byte order mark.
    for (std::string_view bytes :
         {std::string_view("\nid\n1"), std::string_view("\xEF\xBB\xBF"), std::string_view("\r\n")}) {
        try {
            build(bytes);
            FAIL() << "expected emptyFile";
        } catch (const TabularEngineError& error) {
            EXPECT_EQ(error.kind(), TabularEngineError::Kind::emptyFile);
            EXPECT_STREQ(error.what(), "The selected file is empty.");
        }
    }
}

TEST(DelimitedRowIndex, HeaderOnlyFileHasNoRows) {
    DatasetPtr dataset = build("a,b\n");
    EXPECT_EQ(dataset->columnCount(), 2);
    EXPECT_EQ(dataset->rowCount(), 0);
    // With no cells to judge by, each column is a string.
    EXPECT_EQ(dataset->columnTypes, (std::vector<ColumnType>{ColumnType::string, ColumnType::string}));
}

TEST(DelimitedRowIndex, RowLongerThanTheIndexCanHoldFailsTheLoad) {
    // The limit is shared state that outlasts this test, so it is put back on both paths below. On
    // the path without an exception that must come before FAIL, which returns from the test at
    // once.
    TabularEngine::setMaximumRowLengthForTesting(10);
    try {
        build("h\nshort\nthis row is too long\n");
        TabularEngine::setMaximumRowLengthForTesting(UINT32_MAX);
        FAIL() << "expected invalidFormat";
    } catch (const TabularEngineError& error) {
        TabularEngine::setMaximumRowLengthForTesting(UINT32_MAX);
        EXPECT_EQ(error.kind(), TabularEngineError::Kind::invalidFormat);
        // The row number counts data rows from 1 without the header: "short" is row 1 with 5
        // bytes, and the 20-byte line after it is row 2.
        EXPECT_EQ(std::string(error.what()),
                  "Unable to parse file: Row 2 is longer than 10 bytes, the longest row that can be indexed.");
    }
    EXPECT_EQ(TabularEngine::maximumRowLength(), UINT32_MAX);
}

namespace {
using RowRange = std::pair<std::uint64_t, std::uint64_t>;  // offset, length

// The header and rows of `text` found byte by byte with the dialect's line scanner.
std::pair<std::optional<RowRange>, std::vector<RowRange>> scanByteByByte(std::string_view text, char delimiter) {
    std::optional<RowRange> header;
    std::vector<RowRange> rows;
    DelimitedDialect::LineScanner scanner(delimiter);
    // The first line becomes the header even if empty; later empty lines are dropped. `end` is the
    // offset of the line break itself, so the break is not part of the length.
    const auto lineEnds = [&](std::uint64_t start, std::uint64_t end) {
        if (!header)
            header = RowRange(start, end - start);
        else if (end > start)
            rows.emplace_back(start, end - start);
    };
    std::uint64_t lineStart = DelimitedDialect::byteOrderMarkLength(text);
    for (std::uint64_t i = lineStart; i < text.size(); ++i) {
        if (scanner.next(text[i]) != DelimitedDialect::LineScanner::Byte::lineEnd) continue;
        lineEnds(lineStart, i);
        lineStart = i + 1;
    }
    // Takes a last line that has no line break. Text that ends in a break has nothing left here,
    // and empty text leaves the header unset.
    if (lineStart < text.size()) lineEnds(lineStart, text.size());
    return {header, rows};
}

// Random text rich in quotes at and away from field starts, delimiters and line ends.
std::string quoteRichText(unsigned seed, std::size_t pieces, char delimiter) {
    const std::string d(1, delimiter);
    // The run of 70 characters is longer than a 64-byte block. The plain comma at the end is
    // ordinary text when the delimiter is another character.
    const std::string choices[] = {"a",      d,        "\"",   "\"\"",     "\n",
                                   "\r",     "\r\n",   "xyz",  "\"q\nq\"", " ",
                                   d + "\"", "\"" + d, "5\" ", "\"\"\"",   std::string(70, 'w'),
                                   ","};
    std::string text = seed % 3 == 0 ? "\xEF\xBB\xBF" : "";
    for (std::size_t i = 0; i < pieces; ++i) {
        // A linear congruential step: unsigned arithmetic wraps, so a seed gives the same text on
        // each run. The pick uses the higher bits because the low bits of such a generator repeat
        // after short cycles.
        seed = seed * 1103515245 + 12345;
        text += choices[(seed >> 16) % std::size(choices)];
    }
    return text;
}

void expectIndexMatches(const RowIndex& index, const std::vector<RowRange>& rows) {
    // The sizes must agree before the loop indexes both sides. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(index.rowOffsets.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(index.rowOffsets[i], rows[i].first) << i;
        ASSERT_EQ(index.rowLengths[i], rows[i].second) << i;
    }
}
}  // namespace

TEST(DelimitedRowIndex, MatchesAByteByByteScanOnQuoteRichInput) {
    // The block scanner against the dialect's byte-by-byte reading, whole and fed in pieces as the
    // file reader does (blocks straddle every kind of quote state).
    for (const char delimiter : {',', ';', '\t'}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            const std::string text = quoteRichText(seed, 60 + seed * 25, delimiter);
            SCOPED_TRACE(testing::Message() << "delimiter " << int(delimiter) << " seed " << seed);
            const auto [header, rows] = scanByteByByte(text, delimiter);
            const ByteBuffer buffer = ByteBuffer::copyOf(text);

            const RowIndex whole = indexDelimitedRows(buffer.view(), static_cast<std::uint8_t>(delimiter), UINT32_MAX);
            ASSERT_EQ(whole.header.has_value(), header.has_value());
            if (header) {
                EXPECT_EQ(whole.header->first, header->first);
                // The index holds the header as start and end, the byte-by-byte scan as start and
                // length, hence the subtraction.
                EXPECT_EQ(whole.header->second - whole.header->first, header->second);
            }
            expectIndexMatches(whole, rows);

            RowIndexer fed(RowSyntax::delimited, static_cast<std::uint8_t>(delimiter), text.size(), UINT32_MAX);
            // Each call passes a longer prefix of the same buffer, starting with an empty one and
            // growing by 38 bytes for seed 1 up to 77 for seed 40. The loop stops short of the
            // full size, so the tail is left to `finish`.
            for (std::size_t available = 0; available < text.size(); available += 37 + seed) {
                fed.scanAvailable(buffer.view().substr(0, available));
            }
            expectIndexMatches(fed.finish(buffer.view()), rows);

            // Cut into pieces scanned at once, each supposing it starts outside quotes.
            RowIndexer inPieces(RowSyntax::delimited, static_cast<std::uint8_t>(delimiter), text.size(), UINT32_MAX);
            // Both settings vary with the seed, from 2 to 8 and over 64, 128 and 192; seed 3 gives
            // 5 and 64. A piece that begins inside a quoted field supposes wrongly, so equal rows
            // show that this is made good by the end.
            inPieces.scanAvailable(buffer.view(), 2 + seed % 7, 64 * (1 + seed % 3));
            const RowIndex pieced = inPieces.finish(buffer.view());
            ASSERT_EQ(pieced.header.has_value(), header.has_value());
            if (header) {
                EXPECT_EQ(pieced.header->first, header->first);
            }
            expectIndexMatches(pieced, rows);
        }
    }
}

TEST(DelimitedRowIndex, JsonLinesScannedInPiecesMatchOneScan) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::string text;
        unsigned state = seed;
        for (int line = 0; line < 400; ++line) {
            state = state * 1103515245 + 12345;
            // Mixes empty lines, lines of only a tab, and objects padded with spaces and ended by
            // \r\n; picks 3 and 4 both give a plain object.
            const unsigned pick = (state >> 16) % 5;
            text += pick == 0   ? "\n"
                    : pick == 1 ? "  {\"a\": \"x\"}  \r\n"
                    : pick == 2 ? "\t\n"
                                : "{\"b\":" + std::to_string(line) + "}\n";
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const ByteBuffer buffer = ByteBuffer::copyOf(text);
        // The single scan is the reference, so this test shows that both ways agree, not which
        // lines count as rows.
        const RowIndex whole = indexJsonLines(buffer.view(), UINT32_MAX);
        RowIndexer inPieces(RowSyntax::jsonLines, ',', text.size(), UINT32_MAX);
        inPieces.scanAvailable(buffer.view(), 2 + seed % 7, 64);
        const RowIndex pieced = inPieces.finish(buffer.view());
        ASSERT_EQ(pieced.rowOffsets.size(), whole.rowOffsets.size());
        for (std::size_t i = 0; i < whole.rowOffsets.size(); ++i) {
            ASSERT_EQ(pieced.rowOffsets[i], whole.rowOffsets[i]) << i;
            ASSERT_EQ(pieced.rowLengths[i], whole.rowLengths[i]) << i;
        }
    }
}
