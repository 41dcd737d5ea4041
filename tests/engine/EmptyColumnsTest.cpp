// The empty-column scan over CSV and JSON Lines: quoted empty cells, short rows, extra fields,
// a text only in the last row, and the same answer whatever ranges the rows are cut into.
#include <gtest/gtest.h>

#include "engine/core/parallel/ParallelRanges.h"
#include "engine/formats/TabularEngine.h"
#include "engine/operations/EmptyColumns.h"

namespace {
DatasetPtr load(const std::string& text, TabularFormat format) {
    return TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "t", format);
}
}  // namespace

TEST(EmptyColumns, FlagsColumnsWithoutTextInAnyRow) {
    struct Case {
        const char* name;
        std::string text;
        TabularFormat format;
        std::vector<bool> expected;
    };
    std::string lastRowOnly = "a,b,c\n";
    for (int i = 0; i < 200; ++i) lastRowOnly += std::to_string(i) + ",,\n";
    lastRowOnly += "x,,\"y\"\n";
    const Case cases[] = {
        {"quoted empty and short rows", "a,b,c,d\n1,\"\",,\n2,,x\n3\n", TabularFormat::csv, {false, true, false, true}},
        {"extra fields are no column", "a,b\n1,,extra\n", TabularFormat::csv, {false, true}},
        {"text only in the last row", lastRowOnly, TabularFormat::csv, {false, true, false}},
        {"no rows", "a,b\n", TabularFormat::csv, {true, true}},
        {"JSON Lines: missing keys and empty strings",
         "{\"a\":1,\"b\":\"\"}\n{\"a\":2,\"c\":\"z\"}\n",
         TabularFormat::jsonl,
         {false, true, false}},
    };
    for (const Case& c : cases) {
        const DatasetPtr dataset = load(c.text, c.format);
        ASSERT_TRUE(dataset) << c.name;
        EXPECT_EQ(emptyColumns(*dataset), c.expected) << c.name;
        for (const std::size_t grain : {std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
            ParallelRanges::ScopedGrain cut(grain);
            EXPECT_EQ(emptyColumns(*dataset), c.expected) << c.name << " grain " << grain;
        }
    }
}
