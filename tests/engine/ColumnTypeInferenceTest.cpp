// Type inference over sampled rows and the five value predicates.
#include <gtest/gtest.h>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnTypeInference.h"
#include "engine/core/parallel/ParallelRanges.h"

namespace {
ColumnType inferOne(const std::vector<std::string>& values) {
    std::string text = "col\n";
    for (const std::string& value : values) text += "\"" + value + "\"\n";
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
    for (const Case& c : cases) EXPECT_EQ(inferOne(c.values), c.type) << c.values.front();
}

TEST(ColumnTypeInference, SamplesEvenlySpacedRowsAndTheLoadConfirmsEveryRow) {
    std::string text = "n\n";
    for (int i = 0; i < 1000; ++i) text += (i == 1 ? std::string("word") : std::to_string(i)) + "\n";
    DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "t.csv", TabularFormat::csv);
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
    const Case cases[] = {
        {"zero-padded last", 1000, 999, "12345", "01234", ColumnType::idLeadingZero},
        {"long id in the middle", 1000, 501, "7", "12345678901234567", ColumnType::idLeadingZero},
        {"text in the middle", 1000, 498, "42", "n/a", ColumnType::string},
        {"decimal in integers", 1000, 3, "42", "4.5", ColumnType::doubleValue},
        {"word in decimals", 1000, 3, "4.5", "x", ColumnType::string},
        {"word in booleans", 1000, 7, "yes", "maybe", ColumnType::string},
        {"word in dates", 1000, 7, "2024-01-15", "soon", ColumnType::string},
        {"only a late value", 1000, 998, "", "5", ColumnType::integer},
        {"sampled rows only", 1000, 5, "42", "43", ColumnType::integer},
    };
    for (const std::size_t grain : {std::size_t{1} << 15, std::size_t{7}, std::size_t{97}}) {
        const ParallelRanges::ScopedGrain ranges(grain);
        for (const Case& c : cases) {
            std::string csv = "k,v\n", jsonl, array = "[";
            for (int row = 0; row < c.rows; ++row) {
                const std::string value = row == c.at ? c.odd : c.usual;
                csv += std::to_string(row) + "," + value + "\n";
                const std::string object = "{\"k\":" + std::to_string(row) + ",\"v\":\"" + value + "\"}";
                jsonl += object + "\n";
                array += (row ? "," : "") + object;
            }
            array += "]";
            const std::pair<TabularFormat, std::string> inputs[] = {
                {TabularFormat::csv, csv}, {TabularFormat::jsonl, jsonl}, {TabularFormat::json, array}};
            for (const auto& [format, bytes] : inputs) {
                DatasetPtr dataset = TabularEngine::loadData(ByteBuffer::copyOf(bytes), std::nullopt, "t", format);
                const std::size_t column = dataset->headers.at(0) == "v" ? 0 : 1;
                EXPECT_EQ(dataset->columnTypes.at(column), c.type)
                    << c.name << ", format " << static_cast<int>(format) << ", grain " << grain;
            }
        }
    }
}

TEST(ColumnTypeInference, NoHeadersOrNoRows) {
    EXPECT_TRUE(TabularEngine::inferColumnTypes("", TabularFormat::csv, ',', {}, {}, {}).empty());
    EXPECT_EQ(TabularEngine::inferColumnTypes("", TabularFormat::csv, ',', {"a", "b"}, {}, {}),
              (std::vector<ColumnType>{ColumnType::string, ColumnType::string}));
}

TEST(ColumnTypePredicates, Table) {
    using namespace TabularEngine;
    for (const char* yes : {"00", "007", "02138"}) EXPECT_TRUE(isLeadingZeroNumeric(yes)) << yes;
    for (const char* no : {"0", "0.5", "07a", ""}) EXPECT_FALSE(isLeadingZeroNumeric(no)) << no;
    EXPECT_TRUE(isLongNumericID("1234567890123456"));
    EXPECT_FALSE(isLongNumericID("123456789012345"));
    for (const char* yes : {"0", "-0", "42", "-17", "999999999999999"}) EXPECT_TRUE(isStrictInteger(yes)) << yes;
    for (const char* no : {"007", "+5", "1,000", "1234567890123456", "-", "", "1.0", " 1"})
        EXPECT_FALSE(isStrictInteger(no)) << no;
    for (const char* yes : {"3.14", "-0.5", "00.5", "42", "5.", ".5"}) EXPECT_TRUE(isStrictDecimal(yes)) << yes;
    for (const char* no : {"1e5", "1.2.3", "-", ".", "007", "", "inf", "nan"}) EXPECT_FALSE(isStrictDecimal(no)) << no;
    // Past a double's range either way: overflow and underflow fail, just inside both passes.
    EXPECT_FALSE(isStrictDecimal("1" + std::string(400, '0') + ".5"));
    EXPECT_FALSE(isStrictDecimal("0." + std::string(400, '0') + "1"));
    EXPECT_TRUE(isStrictDecimal("1" + std::string(290, '0') + ".5"));
    EXPECT_TRUE(isStrictDecimal("0." + std::string(290, '0') + "1"));
    for (const char* yes : {"2024-01-15", "1999-12-31T23:59:59Z", "2024-19-39"}) EXPECT_TRUE(isISODateLike(yes)) << yes;
    for (const char* no : {"24-01-15", "2024/01/15", "3024-01-15", "2024-01-1"}) EXPECT_FALSE(isISODateLike(no)) << no;
}

TEST(ColumnTypeNames, TextValuesAndBadges) {
    EXPECT_EQ(textValue(ColumnType::idLeadingZero), "ID (Zero-Preserved)");
    EXPECT_EQ(badgeText(ColumnType::idLeadingZero), "00#");
    EXPECT_EQ(textValue(ColumnType::doubleValue), "Double");
    EXPECT_EQ(badgeText(ColumnType::string), "Abc");
    for (ColumnType type : kAllColumnTypes) EXPECT_EQ(columnTypeFromText(textValue(type)), type);
    EXPECT_EQ(columnTypeFromText("int"), std::nullopt);
}
