// Field parsing and the row index of delimited text.
#include <gtest/gtest.h>

#include "engine/core/RowIndexer.h"
#include "engine/formats/TabularEngine.h"
#include "engine/core/TabularEngineError.h"

namespace {
using Fields = std::vector<std::string>;

Fields parse(std::string_view line, std::int64_t expected = 0, char delimiter = ',') {
    return TabularEngine::parseDelimitedRow(line, 0, static_cast<std::int64_t>(line.size()),
                                            static_cast<std::uint8_t>(delimiter), expected);
}

DatasetPtr build(std::string_view bytes, char delimiter = ',') {
    return TabularEngine::buildDelimitedDataset(ByteBuffer::copyOf(bytes), std::nullopt, "t.csv", TabularFormat::csv,
                                                static_cast<std::uint8_t>(delimiter),
                                                TabularEngine::currentTimeSeconds());
}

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
    EXPECT_EQ(TabularEngine::parseDelimitedRow(bytes, 2, 5, ',', 0), (Fields{"a", "b"}));
}

TEST(DelimitedRowIndex, QuotedLineBreaksStayInsideTheRow) {
    DatasetPtr dataset = build("id,note\n1,\"first line\nsecond line\"\n2,x\n");
    ASSERT_EQ(dataset->rowCount(), 2);
    EXPECT_EQ(*dataset->row(0), (Fields{"1", "first line\nsecond line"}));
    EXPECT_EQ(*dataset->row(1), (Fields{"2", "x"}));
}

TEST(DelimitedRowIndex, EveryLineEndingCountsAndEmptyLinesAreNoRows) {
    DatasetPtr dataset = build("h\r\n\r\n1\r2\n\n3");
    EXPECT_EQ(dataset->headers, (Fields{"h"}));
    EXPECT_EQ(rawRows(*dataset), (Fields{"1", "2", "3"}));
}

TEST(DelimitedRowIndex, AQuoteAnywhereOpensAQuotedSectionForTheScan) {
    DatasetPtr dataset = build("size,label\n5\"3,x\n6,y\n");
    ASSERT_EQ(dataset->rowCount(), 1);
    EXPECT_EQ(*dataset->row(0), (Fields{"5\"3", "x\n6", "y\n"}));
}

TEST(DelimitedRowIndex, QuoteStateCarriesAcrossBlocks) {
    // A quoted field that spans many 64-byte blocks and holds line breaks and doubled quotes.
    std::string longField(200, 'q');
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
    DatasetPtr dataset = build("\xEF\xBB\xBFid,name\n1,a\n");
    EXPECT_EQ(dataset->headers, (Fields{"id", "name"}));
    EXPECT_EQ(dataset->rowCount(), 1);
}

TEST(DelimitedRowIndex, MissingHeaderIsAnEmptyFile) {
    for (std::string_view bytes : {std::string_view("\nid\n1"), std::string_view("\xEF\xBB\xBF"),
                                   std::string_view("\r\n")}) {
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
    EXPECT_EQ(dataset->columnTypes, (std::vector<ColumnType>{ColumnType::string, ColumnType::string}));
}

TEST(DelimitedRowIndex, RowLongerThanTheIndexCanHoldFailsTheLoad) {
    TabularEngine::setMaximumRowLengthForTesting(10);
    try {
        build("h\nshort\nthis row is too long\n");
        TabularEngine::setMaximumRowLengthForTesting(UINT32_MAX);
        FAIL() << "expected invalidFormat";
    } catch (const TabularEngineError& error) {
        TabularEngine::setMaximumRowLengthForTesting(UINT32_MAX);
        EXPECT_EQ(error.kind(), TabularEngineError::Kind::invalidFormat);
        EXPECT_EQ(std::string(error.what()), "Unable to parse file: Row 2 is longer than 10 bytes, the longest row that can be indexed.");
    }
    EXPECT_EQ(TabularEngine::maximumRowLength(), UINT32_MAX);
}

TEST(DelimitedRowIndex, MatchesAByteByByteScanOnMixedInput) {
    // Cross-check the block scanner against a straightforward reading of the rules.
    std::string text = "h1,h2\n";
    const char* pieces[] = {"a", ",", "\"", "\"\"", "\n", "\r", "\r\n", "xyz", "\"q\nq\"", " "};
    unsigned seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245 + 12345;
        text += pieces[(seed >> 16) % 10];
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
    bool inQuotes = false, haveHeader = false;
    std::uint64_t lineStart = 0;
    for (std::uint64_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (byte == '"') {
            if (inQuotes && i + 1 < text.size() && text[i + 1] == '"') { ++i; continue; }
            inQuotes = !inQuotes;
        } else if (!inQuotes && (byte == '\n' || byte == '\r')) {
            if (!haveHeader) haveHeader = true;
            else if (i > lineStart) expected.emplace_back(lineStart, i - lineStart);
            lineStart = (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? i + 2 : i + 1;
            if (lineStart == i + 2) ++i;
        }
    }
    if (lineStart < text.size()) expected.emplace_back(lineStart, text.size() - lineStart);

    ByteBuffer buffer = ByteBuffer::copyOf(text);
    RowIndex index = indexDelimitedRows(buffer.view(), UINT32_MAX);
    ASSERT_EQ(index.rowOffsets.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(index.rowOffsets[i], expected[i].first) << i;
        EXPECT_EQ(index.rowLengths[i], expected[i].second) << i;
    }
}
