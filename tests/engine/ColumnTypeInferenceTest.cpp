// Type inference over sampled rows and the five value predicates.
#include <gtest/gtest.h>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnEvidence.h"
#include "engine/formats/ColumnTypeInference.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "support/TestRandom.h"

namespace {
// Loads the values as a one-column CSV and returns the type the load settled on. Each value is
// quoted so that blanks and empty texts survive, but quotes inside a value aren't doubled, so
// callers must not pass any.
ColumnType inferOne(const std::vector<std::string>& values) {
    std::string text = "col\n";
    for (const std::string& value : values) text += "\"" + value + "\"\n";
    // An empty list still yields one row, with an empty cell.
    if (values.empty()) text += "\"\"\n";
    DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "t.csv", TabularFormat::csv);
    return dataset->columnTypes.at(0);
}
}  // namespace

TEST(ColumnTypeInference, DecidesByTheFirstMatchingRule) {
    struct Case {
        std::vector<std::string> values;
        ColumnType type;
    };
    // The pairs show which rule wins. One zero-padded number makes the column an identifier even
    // beside abc, and 16 digits do the same where 15 are still an integer. Mixing true with 1, or
    // two date styles, falls back to string. Empty cells have no say as long as another value is
    // present.
    const Case cases[] = {
        {{"02138", "10001", "94107"}, ColumnType::idLeadingZero},
        {{"007", "abc"}, ColumnType::idLeadingZero},
        {{"900719925474000001", "900719925474000002"}, ColumnType::idLeadingZero},
        {{"1234567890123456"}, ColumnType::idLeadingZero},
        {{"123456789012345"}, ColumnType::integer},
        {{"0", "1", "0"}, ColumnType::integer},
        {{"TRUE", "no", "Yes"}, ColumnType::boolean},
        {{"true", "1"}, ColumnType::string},
        {{"1", "2.5", "-3"}, ColumnType::doubleValue},
        {{"1e5", "2"}, ColumnType::string},
        {{"+5"}, ColumnType::string},
        {{" 5"}, ColumnType::string},
        {{"2024-01-15", "2024-02-01T10:00:00Z"}, ColumnType::date},
        {{"2024-01-15", "2024/03/01"}, ColumnType::string},
        {{"", ""}, ColumnType::string},
        {{"1", "", "2"}, ColumnType::integer},
    };
    // The failure message reads the first value, so each case needs a non-empty list.
    for (const Case& c : cases) EXPECT_EQ(inferOne(c.values), c.type) << c.values.front();
}

TEST(ColumnTypeInference, SamplesEvenlySpacedRowsAndTheLoadConfirmsEveryRow) {
    std::string text = "n\n";
    // The word sits in row 1. With 1000 rows the sample takes each fifth row, so it is skipped and
    // the sampled rows are all integers.
    for (int i = 0; i < 1000; ++i) text += (i == 1 ? std::string("word") : std::to_string(i)) + "\n";
    DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "t.csv", TabularFormat::csv);
    // Calls the sampling step alone on the row positions the load has already found, so its guess
    // can be set against the confirmed type in the dataset.
    const std::vector<ColumnType> sampled = TabularEngine::inferColumnTypes(
        dataset->data.view(), TabularFormat::csv, ',', dataset->headers, dataset->rowOffsets, dataset->rowLengths);
    EXPECT_EQ(sampled.at(0), ColumnType::integer) << "row 1 is not among rows 0, 5, 10, …";
    EXPECT_EQ(dataset->columnTypes.at(0), ColumnType::string) << "the load reads every row";
}

// Values the sample does not reach decide the type all the same, in every format and whichever
// ranges of rows the confirmation pass is cut into.
TEST(ColumnTypeConfirmation, AValueAnywhereCorrectsTheSampledGuess) {
    struct Case {
        const char* name;
        int rows;
        int at;             // the row holding `odd`; every other row holds `usual`
        const char* usual;  // a value of the column's guessed type
        const char* odd;
        ColumnType type;
    };
    // The positions matter: 999, 501, 498, 3, 7 and 998 aren't multiples of 5, so the sample
    // misses the odd value and the full pass has to find it. Row 5 is sampled, and its 43 changes
    // nothing. In the late-value case the sample sees empty cells alone, so the type rests
    // entirely on row 998.
    const Case cases[] = {
        {"zero-padded last", 1000, 999, "12345", "01234", ColumnType::idLeadingZero},
        {"long id in the middle", 1000, 501, "7", "12345678901234567", ColumnType::idLeadingZero},
        {"text in the middle", 1000, 498, "42", "n/a", ColumnType::string},
        {"decimal in integers", 1000, 3, "42", "4.5", ColumnType::doubleValue},
        {"word in decimals", 1000, 3, "4.5", "x", ColumnType::string},
        {"word in booleans", 1000, 7, "yes", "maybe", ColumnType::string},
        {"short word in booleans", 1000, 7, "No", "n/a", ColumnType::string},
        {"two dots in decimals", 1000, 3, "4.5", "1.2.3", ColumnType::string},
        {"a sign alone in integers", 1000, 3, "42", "-", ColumnType::string},
        {"word in dates", 1000, 7, "2024-01-15", "soon", ColumnType::string},
        {"only a late value", 1000, 998, "", "5", ColumnType::integer},
        {"sampled rows only", 1000, 5, "42", "43", ColumnType::integer},
    };
    // The largest grain exceeds the 1000 rows, while 7 and 97 cut them into many ranges. The odd
    // value then falls at different places within a range, and the evidence of the ranges has to
    // combine to the same type.
    for (const std::size_t grain : {std::size_t{1} << 15, std::size_t{7}, std::size_t{97}}) {
        const ParallelRanges::ScopedGrain ranges(grain);
        for (const Case& c : cases) {
            std::string csv = "k,v\n", jsonl, array = "[";
            for (int row = 0; row < c.rows; ++row) {
                const std::string value = row == c.at ? c.odd : c.usual;
                csv += std::to_string(row) + "," + value + "\n";
                // The value is written as a JSON string in each case, so the type must be decided
                // from its text, just as for CSV. The values need no escaping.
                const std::string object = "{\"k\":" + std::to_string(row) + ",\"v\":\"" + value + "\"}";
                jsonl += object + "\n";
                array += (row ? "," : "") + object;
            }
            array += "]";
            const std::pair<TabularFormat, std::string> inputs[] = {
                {TabularFormat::csv, csv}, {TabularFormat::jsonl, jsonl}, {TabularFormat::json, array}};
            for (const auto& [format, bytes] : inputs) {
                DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(bytes), std::nullopt, "t", format);
                // The column is looked up by name, so the check doesn't depend on the order in
                // which a format lists its headers.
                const std::size_t column = dataset->headers.at(0) == "v" ? 0 : 1;
                EXPECT_EQ(dataset->columnTypes.at(column), c.type)
                    << c.name << ", format " << static_cast<int>(format) << ", grain " << grain;
            }
        }
    }
}

// Texts at the edges of the identifier, integer, decimal, boolean and date tests.
const char* const kEdgeTexts[] = {"0",
                                  "00",
                                  "007",
                                  "0.5",
                                  "00.5",
                                  "-",
                                  "-0",
                                  "-007",
                                  ".",
                                  "5.",
                                  ".5",
                                  "-.5",
                                  "1.2.3",
                                  "1e5",
                                  "+5",
                                  " 5",
                                  "42",
                                  "-17",
                                  "3.14",
                                  "TRUE",
                                  "No",
                                  "yEs",
                                  "FALSE",
                                  "fals",
                                  "true ",
                                  "nope",
                                  "2024-01-15",
                                  "2024-1-15",
                                  "1999-12-31T1",
                                  "3024-01-15",
                                  "0x1A",
                                  "x",
                                  "n/a",
                                  "1234567890123456",
                                  "123456789012345",
                                  "-123456789012345",
                                  "0123456789012345",
                                  "12345678901234567",
                                  "1234567890123456.5",
                                  "-1234567890123456",
                                  "12.34567890123456",
                                  "0000000000000000",
                                  "\xC3\xA9",
                                  "word with spaces"};

TEST(ColumnTypeConfirmation, ShortTextTestsGiveThePredicatesVerdicts) {
    std::vector<std::string> texts(std::begin(kEdgeTexts), std::end(kEdgeTexts));
    TestRandom random{7};
    const char alphabet[] = {'0', '1', '9', '.', '-', 'x', '0', '5'};
    // The lengths run from 1 to 17, one past what the short-text test accepts. The zero appears
    // twice among the characters, which makes leading zeros, the delicate case, more frequent.
    for (int i = 0; i < 20000; ++i) {
        std::string text(1 + random.next(17), ' ');
        for (char& byte : text) byte = random.pick(alphabet);
        texts.push_back(text);
    }
    using namespace TabularEngine;
    for (const std::string& text : texts) {
        // The quick test is given at most 16 bytes, so longer texts are left out here.
        if (text.size() > 16) continue;
        // The padding also gives the call at least 16 readable bytes from the start of the text.
        // Digits are the harshest filler: if 12 were read past its length it would look like a
        // 16-digit identifier.
        std::string padded = text + std::string(16, '7');  // what follows the text must not matter
        const ColumnEvidence::NumericVerdict verdict =
            ColumnEvidence::numericVerdictOfShortText(padded.data(), text.size());
        // One flag stands for both identifier rules, the leading zero and the 16 or more digits,
        // so it is compared with either predicate being true.
        EXPECT_EQ(verdict.identifier, isLeadingZeroNumeric(text) || isLongNumericID(text)) << text;
        EXPECT_EQ(verdict.integer, isStrictInteger(text)) << text;
        EXPECT_EQ(verdict.decimal, isStrictDecimal(text)) << text;
    }
}

// The load's one pass over the rows (fields found 64 bytes at a time, quick tests per column)
// decides every column as observing every cell through the dialect's parser does.
TEST(ColumnTypeConfirmation, TheLoadAgreesWithObservingEveryCell) {
    // Each row is a family of four texts that suit one kind of column; the last two cover columns
    // that are mostly empty and fields with quoted commas and doubled quotes. The quotes are part
    // of the text, since fields are written out below as they stand.
    const char* const families[][4] = {{"42", "-17", "0", "9"},
                                       {"3.14", "-0.5", "12", "5."},
                                       {"2024-01-15", "1999-12-31T23:59", "2024-02-01", "2000-01-01"},
                                       {"true", "FALSE", "yes", "No"},
                                       {"Berlin", "x", "n/a", "Lyon"},
                                       {"02138", "10001", "94107", "00501"},
                                       {"", "", "", "7"},
                                       {"\"a,b\"", "\"q\"\"q\"", "c", "d"}};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        TestRandom random{seed};
        constexpr int kColumns = 10;
        int family[kColumns];
        std::string csv;
        for (int column = 0; column < kColumns; ++column) {
            // Each column keeps one family for the whole file, so it has a clear type until an
            // edge text is mixed in.
            family[column] = static_cast<int>(random.next(std::size(families)));
            csv += (column ? "," : "") + std::string("c") + std::to_string(column);
        }
        csv += "\n";
        for (int row = 0; row < 3000; ++row) {
            // Now and then a row ends early or runs long.
            const int fields = random.next(200) == 0 ? 1 + static_cast<int>(random.next(kColumns + 2)) : kColumns;
            // An irregular row has from 1 to 12 fields against 10 headers, so it can lack up to
            // nine cells or carry two extra.
            for (int column = 0; column < fields; ++column) {
                // The remainder keeps extra fields inside the family array: field 10 uses the
                // family of column 0.
                const int f = family[column % kColumns];
                // One field in 400 is odd on average, about seven per column in 3000 rows. That is
                // rare enough to be missed by a sample, yet enough to change the type of many
                // columns.
                const bool odd = random.next(400) == 0;
                // The edge texts contain no comma, quote or line break, so writing them bare can't
                // shift the fields that follow.
                csv += (column ? "," : "") + std::string(odd ? random.pick(kEdgeTexts) : random.pick(families[f]));
            }
            csv += "\n";
        }
        DatasetPtr dataset =
            TabularEngine::loadData(ByteBuffer::copyOf(csv), std::nullopt, "r.csv", TabularFormat::csv);
        // One collector per header, fed cell by cell through the ordinary parser. This is the slow
        // path whose decision the load's result has to equal.
        std::vector<ColumnEvidence> reference(dataset->headers.size());
        for (std::int64_t row = 0; row < dataset->rowCount(); ++row) {
            // The row offsets count bytes from the start of the input, so they can be applied to
            // csv directly.
            const auto start = static_cast<std::int64_t>(dataset->rowOffsets[static_cast<std::size_t>(row)]);
            const std::vector<std::string> cells = TabularEngine::parseDelimitedRow(
                csv, start, start + dataset->rowLengths[static_cast<std::size_t>(row)], ',', 0);
            // Taking the smaller size handles both kinds of irregular row: cells beyond the
            // headers are ignored, and columns that a short row lacks observe nothing for it.
            for (std::size_t column = 0; column < std::min(cells.size(), reference.size()); ++column)
                reference[column].observe(cells[column]);
        }
        for (std::size_t column = 0; column < reference.size(); ++column)
            EXPECT_EQ(dataset->columnTypes[column], reference[column].decide())
                << "seed " << seed << ", column " << column;
    }
}

TEST(ColumnTypeInference, NoHeadersOrNoRows) {
    // No headers means no types at all, while headers without rows give each column the string
    // type, the fallback when there is no evidence.
    EXPECT_TRUE(TabularEngine::inferColumnTypes("", TabularFormat::csv, ',', {}, {}, {}).empty());
    EXPECT_EQ(TabularEngine::inferColumnTypes("", TabularFormat::csv, ',', {"a", "b"}, {}, {}),
              (std::vector<ColumnType>{ColumnType::string, ColumnType::string}));
}

TEST(ColumnTypePredicates, Table) {
    using namespace TabularEngine;
    // A leading-zero number has at least two characters, all digits, the first of them 0. That
    // leaves out the plain 0, the decimal 0.5 and anything with a letter.
    for (const char* yes : {"00", "007", "02138"}) EXPECT_TRUE(isLeadingZeroNumeric(yes)) << yes;
    for (const char* no : {"0", "0.5", "07a", ""}) EXPECT_FALSE(isLeadingZeroNumeric(no)) << no;
    // The limit lies between 15 and 16 digits, and isStrictInteger below stops at the same place:
    // 999999999999999 is an integer, 1234567890123456 isn't.
    EXPECT_TRUE(isLongNumericID("1234567890123456"));
    EXPECT_FALSE(isLongNumericID("123456789012345"));
    for (const char* yes : {"0", "-0", "42", "-17", "999999999999999"}) EXPECT_TRUE(isStrictInteger(yes)) << yes;
    for (const char* no : {"007", "+5", "1,000", "1234567890123456", "-", "", "1.0", " 1"})
        EXPECT_FALSE(isStrictInteger(no)) << no;
    // A decimal may lack digits on one side of the dot but not on both. 00.5 passes although 007
    // doesn't, because the leading-zero rule concerns texts made of digits alone.
    for (const char* yes : {"3.14", "-0.5", "00.5", "42", "5.", ".5"}) EXPECT_TRUE(isStrictDecimal(yes)) << yes;
    for (const char* no : {"1e5", "1.2.3", "-", ".", "007", "", "inf", "nan"}) EXPECT_FALSE(isStrictDecimal(no)) << no;
    // Past a double's range either way: overflow and underflow fail, just inside both passes.
    EXPECT_FALSE(isStrictDecimal("1" + std::string(400, '0') + ".5"));
    // With 400 zeros the value is about 1e-401, below the smallest double; with 290, as in the
    // next two lines, it is about 1e290 or 1e-291, both well inside the range.
    EXPECT_FALSE(isStrictDecimal("0." + std::string(400, '0') + "1"));
    EXPECT_TRUE(isStrictDecimal("1" + std::string(290, '0') + ".5"));
    EXPECT_TRUE(isStrictDecimal("0." + std::string(290, '0') + "1"));
    // The test is of the text's form and not of the calendar: 2024-19-39 passes although there is
    // no such month or day.
    for (const char* yes : {"2024-01-15", "1999-12-31T23:59:59Z", "2024-19-39"}) EXPECT_TRUE(isISODateLike(yes)) << yes;
    // 3024-01-15 has the right layout and still fails, so the first digits of the year are checked
    // too. A date needs two digits for the day and dashes as separators.
    for (const char* no : {"24-01-15", "2024/01/15", "3024-01-15", "2024-01-1"}) EXPECT_FALSE(isISODateLike(no)) << no;
}

TEST(ColumnTypeNames, TextValuesAndBadges) {
    EXPECT_EQ(textValue(ColumnType::idLeadingZero), "ID (Zero-Preserved)");
    EXPECT_EQ(badgeText(ColumnType::idLeadingZero), "00#");
    EXPECT_EQ(textValue(ColumnType::doubleValue), "Double");
    EXPECT_EQ(badgeText(ColumnType::string), "Abc");
    // Each type's text must lead back to that type, so two types can't share a text and a new type
    // needs an entry in both directions.
    for (ColumnType type : kAllColumnTypes) EXPECT_EQ(columnTypeFromText(textValue(type)), type);
    // A text that belongs to no type gives an empty optional and not a default type.
    EXPECT_EQ(columnTypeFromText("int"), std::nullopt);
}
