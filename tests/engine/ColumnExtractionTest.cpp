// Column extraction straight from the raw bytes: quoting rules, short rows, bad indices, and
// agreement with TabularDataset::row on awkward rows.
#include <gtest/gtest.h>

#include <random>

#include "OperationsFixtures.h"
#include "engine/core/DelimitedDialect.h"
#include "engine/operations/ColumnExtraction.h"

using Texts = std::vector<std::string>;

TEST(ColumnExtraction, ReadsFieldsAsRowDecodingDoes) {
    DatasetPtr dataset = loadCsv(
        "a,b,c\n"
        "1,\"x, \"\"y\"\"\",z\n"  // quoted field with a delimiter and doubled quotes
        "2,\"q\"junk,z\n"         // bytes after the closing quote are dropped
        "3,ab\"c,z\"\n"           // quotes inside unquoted fields stay
        "4\n"                     // short row
        "5,\"unclosed");          // the quote never closes: the field runs to the row's end
    const RowIndices rows = {0, 1, 2, 3, 4, -1, 99};
    EXPECT_EQ(extractColumnValues(*dataset, 1, rows), (Texts{"x, \"y\"", "q", "ab\"c", "", "unclosed", "", ""}));
    EXPECT_EQ(extractColumnValues(*dataset, 2, rows), (Texts{"z", "z", "z\"", "", "", "", ""}));
    EXPECT_EQ(extractColumnValues(*dataset, -1, rows), Texts(rows.size()));
    EXPECT_EQ(extractColumnValues(*dataset, 3, rows), Texts(rows.size()));
    EXPECT_EQ(dataset->cachedRowCount(), 0) << "extraction decodes no whole rows";
}

TEST(ColumnExtraction, RepairsInvalidUtf8AndKeepsTabs) {
    DatasetPtr dataset = loadCsv("a\tb\nx\xFFy\t \"q\" \n", {}, TabularFormat::tsv);
    EXPECT_EQ(extractColumnValues(*dataset, 0, RowIndices{0}), (Texts{"x\xEF\xBF\xBDy"}));
    EXPECT_EQ(extractColumnValues(*dataset, 1, RowIndices{0}), (Texts{" \"q\" "}));
}

TEST(ColumnExtraction, AgreesWithRowDecodingOnRandomRows) {
    // Rows built from delimiters, quotes, spaces and long runs, so fields cross the 64-byte
    // blocks of the fast field skip and quotes appear before, inside and after them.
    const char* pieces[] = {",", "\"", "\"\"", "a", "bb", " ", "\xC3\xA9", "0123456789012345678901234567890123456789"};
    std::mt19937 random(11);
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    std::string text = "c0,c1,c2,c3,c4,c5\n";
    const int rowCount = 3000;
    for (int r = 0; r < rowCount; ++r) {
        std::string row = "r";  // never empty, never starting a quote that could swallow the line end
        for (int n = length(random); n > 0; --n) row += pieces[piece(random)];
        // Close a quoted field left open, so the row index sees one line per row.
        DelimitedDialect::LineScanner scanner(',');
        for (char c : row) scanner.next(c);
        if (scanner.insideQuotes()) row += '"';
        text += row + "\n";
    }
    DatasetPtr dataset = loadCsv(text);
    ASSERT_EQ(dataset->rowCount(), rowCount);
    const RowIndices rows = firstRows(rowCount);
    for (std::int64_t column = 0; column < 6; ++column) {
        const Texts values = extractColumnValues(*dataset, column, rows);
        for (std::int64_t r = 0; r < rowCount; ++r) {
            ASSERT_EQ(values[static_cast<std::size_t>(r)], dataset->cell(r, column))
                << "row " << r << " column " << column << ": " << dataset->rawRowSlice(r);
        }
    }
}

// Rows of one shape without quotes, which the load notes, so that a far column is read from the
// row's end: fields of 0 to 90 bytes with non-ASCII text among them, read in file order and in a
// scattered order with rows out of range among them.
TEST(ColumnExtraction, RowsOfOneShapeAgreeWithRowDecoding) {
    const char* pieces[] = {"a", "bb", " ", "\xC3\xA9", "0123456789"};
    std::mt19937 random(12);
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(pieces)) - 1);
    std::string text = "c0,c1,c2,c3,c4,c5\n";
    const int rowCount = 3000;
    for (int r = 0; r < rowCount; ++r) {
        text += "r";
        for (int field = 0; field < 6; ++field) {
            if (field > 0) text += ",";
            for (int n = static_cast<int>(random() % 10); n > 0; --n) text += pieces[piece(random)];
        }
        text += "\n";
    }
    DatasetPtr dataset = loadCsv(text);
    ASSERT_EQ(dataset->loadFacts.uniformFieldCount, 6u);
    RowIndices scattered = firstRows(rowCount);
    std::shuffle(scattered.begin(), scattered.end(), random);
    scattered.insert(scattered.begin() + 300, {-1, rowCount});
    for (const RowIndices& rows : {firstRows(rowCount), scattered}) {
        for (std::int64_t column = 0; column < 6; ++column) {
            const Texts values = extractColumnValues(*dataset, column, rows);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::int64_t r = rows[i];
                ASSERT_EQ(values[i], dataset->cell(r, column)) << "row " << r << " column " << column;
            }
        }
    }
}
