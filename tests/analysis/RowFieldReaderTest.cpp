// The field views the SQL load and the exporters read must be exactly the cells TabularDataset::row returns,
// for every quoting oddity, delimiter and repair case.
#include <gtest/gtest.h>

#include "analysis/AnalysisFixtures.h"
#include "analysis/RowFieldReader.h"

namespace {
// Every row's fields, read through the reader and through TabularDataset::row cut to the header count.
void expectReaderMatchesRowAt(const TabularDataset& dataset) {
    RowFieldReader reader(dataset);
    for (std::int64_t index = 0; index < dataset.rowCount(); ++index) {
        std::span<const std::string_view> fields = reader.read(index);
        std::vector<std::string> read(fields.begin(), fields.end());
        read.resize(static_cast<std::size_t>(dataset.columnCount()));  // missing fields read as empty
        std::vector<std::string> expected = *dataset.row(index);
        expected.resize(static_cast<std::size_t>(dataset.columnCount()));
        EXPECT_EQ(read, expected) << dataset.fileName << " row " << index;
    }
}
}  // namespace

TEST(RowFieldReader, MatchesRowAtForEveryDialectCase) {
    TempDir dir;
    const std::pair<const char*, const char*> files[] = {
        {"plain.csv", "a,b,c\n1,2,3\n,,\n1\n1,2,3,4,5\n1,2,\n"},
        {"quoted.csv", "a,b,c\n\"x,y\",\"say \"\"hi\"\"\",\"\"\n\"line\nbreak\",\"cr\r\nlf\",z\n"},
        {"oddquotes.csv", "a,b,c\n\"ab\"cd,e\"f,\"\"\n\"unterminated,x\n"},
        {"crlf.csv", "a,b\r\n1,2\r\n3,\"4\r\n5\"\r\n"},
        {"semi.csv", "a;b;c\n1,5;x;\"q;r\"\n"},
        {"tabs.tsv", "a\tb\n1,2\t\"3\"\n"},
        {"utf8.csv", "a,b\n\xC3\xA9t\xC3\xA9,\"\xE2\x82\xAC\"\n"},
        {"invalid.csv", "a,b\n\xFF\xFE,\"\xC3\"\nok,fine\n"},
    };
    for (const auto& [name, bytes] : files) expectReaderMatchesRowAt(*loadFixture(dir, name, bytes));
}

TEST(RowFieldReader, OutOfRangeRowsHaveNoFields) {
    TempDir dir;
    DatasetPtr dataset = loadFixture(dir, "t.csv", "a\n1\n");
    RowFieldReader reader(*dataset);
    EXPECT_TRUE(reader.read(-1).empty());
    EXPECT_TRUE(reader.read(1).empty());
}
