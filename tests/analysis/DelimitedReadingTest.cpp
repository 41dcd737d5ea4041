// One table of awkward delimited inputs, read by every reader of delimited text: the load (row
// index, header and TabularDataset::row), the delimiter sniffer, the column reader, column
// extraction, the analysis row reader, the diff key reader and the plain search. They must all
// see the same rows and cells.
#include <gtest/gtest.h>

#include "analysis/AnalysisFixtures.h"
#include "analysis/diff/DiffKeyTable.h"
#include "analysis/RowFieldReader.h"
#include "engine/formats/delimited/DelimitedColumnLocator.h"
#include "engine/formats/delimited/DelimitedFieldReader.h"
#include "engine/formats/FormatDetection.h"
#include "engine/operations/ColumnExtraction.h"
#include "engine/operations/RowFiltering.h"

#include <numeric>
#include <random>

namespace {
using Cells = std::vector<std::string>;

// The expected headers and cells are written out by hand, so the readers are held to fixed answers
// and cannot pass merely by agreeing with one another.
struct AwkwardCase {
    const char* name;         // what is awkward, and the file name's stem
    const char* extension;    // "csv" or "tsv"
    std::string bytes;        // the whole file
    char delimiter;           // what the load must pick
    Cells headers;            // the header cells
    std::vector<Cells> rows;  // every row's cells
};

const std::vector<AwkwardCase>& awkwardCases() {
    // The cases pin these rules: a quote opens a quoted field only at the field's start, so 5"3
    // keeps its mark; a doubled quote inside quotes is one quote; text between a closing quote and
    // the next delimiter is dropped, so "abc"x"y reads as abc; and a quote that is never closed
    // takes everything to the end of the file, line breaks included.
    static const std::vector<AwkwardCase> cases = {
        {"inch-marks", "csv", "size,label\n5\"3,x\n6,y\n", ',', {"size", "label"}, {{"5\"3", "x"}, {"6", "y"}}},
        {"quotes-mid-text", "csv", "a,b\nx \"y\" z,1\n", ',', {"a", "b"}, {{"x \"y\" z", "1"}}},
        {"tsv-inch-marks",
         "tsv",
         "name\tsummary\npkg\t12\" display\nlib\tA \"fast\", \"small\" parser\n",
         '\t',
         {"name", "summary"},
         {{"pkg", "12\" display"}, {"lib", "A \"fast\", \"small\" parser"}}},
        {"crlf", "csv", "a,b\r\n1,2\r\n\"x\r\ny\",3\r\n", ',', {"a", "b"}, {{"1", "2"}, {"x\r\ny", "3"}}},
        {"byte-order-mark", "csv", "\xEF\xBB\xBFid,name\n1,a\n", ',', {"id", "name"}, {{"1", "a"}}},
        {"unterminated-quote", "csv", "a,b\n1,\"open\n2,x\n", ',', {"a", "b"}, {{"1", "open\n2,x\n"}}},
        {"doubled-quotes",
         "csv",
         "a,b\n\"say \"\"hi\"\"\",2\n\"\"\"\",3\n",
         ',',
         {"a", "b"},
         {{"say \"hi\"", "2"}, {"\"", "3"}}},
        {"garbage-after-closing-quote", "csv", "a,b\n\"abc\"x\"y,d\n", ',', {"a", "b"}, {{"abc", "d"}}},
        {"empty-last-field", "csv", "a,b,c\n1,2,\n,,\n", ',', {"a", "b", "c"}, {{"1", "2", ""}, {"", "", ""}}},
        {"semicolons-quoted", "csv", "a;b\n\"1;5\";\"x\ny\"\n", ';', {"a", "b"}, {{"1;5", "x\ny"}}},
        {"delimiter-quote-inside-quotes", "csv", "a,b\n\"a,\"b,c\n", ',', {"a", "b"}, {{"a,", "c"}}},
        {"empty-quoted-field", "csv", "a,b\n\"\",x\n", ',', {"a", "b"}, {{"", "x"}}},
        // Fields across the 64-byte blocks the quick reading looks at, a delimiter at the end of
        // one, in rows shorter and longer than the 128 bytes it reads at once.
        {"long-rows",
         "csv",
         "a,b,c,d\n" + std::string(62, 'x') + ",y," + std::string(70, 'z') + ",\xC3\xA9\n" + std::string(63, 'p') +
             "," + std::string(64, 'q') + ",r,\n" + std::string(63, 's') + "," + std::string(20, 't') + ",u,\n",
         ',',
         {"a", "b", "c", "d"},
         {{std::string(62, 'x'), "y", std::string(70, 'z'), "\xC3\xA9"},
          {std::string(63, 'p'), std::string(64, 'q'), "r", ""},
          {std::string(63, 's'), std::string(20, 't'), "u", ""}}},
    };
    return cases;
}
// The column locator's verdicts and fields for one column of the listed rows (of `bytes`, ','
// delimited) are plainAsciiField's.
void expectLocatorAgrees(std::string_view bytes, const std::vector<std::uint64_t>& offsets,
                         const std::vector<std::uint32_t>& lengths, const std::vector<std::int64_t>& rows,
                         std::int64_t column, std::size_t uniformFieldCount = 0) {
    const DelimitedFieldReader reader(bytes, ',');
    // One slot per listed row: located[i] answers for rows[i], not for row i. The two differ as
    // soon as the list is shuffled.
    std::vector<std::string_view> located(rows.size());
    DelimitedColumnLocator(bytes, ',', column, uniformFieldCount)
        .locate(offsets.data(), lengths.data(), rows.data(), rows.size(), located.data());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto row = static_cast<std::size_t>(rows[i]);
        std::string_view quick;
        // quick holds a field only when the call returns true, so its text is compared only under
        // plain.
        const bool plain = reader.plainAsciiField(offsets[row], offsets[row] + lengths[row], column, quick);
        // A failed ASSERT leaves only this helper, not the test that called it. The callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE so that the first mismatch stops them too.
        ASSERT_EQ(!DelimitedColumnLocator::isUnresolved(located[i]), plain)
            << "row " << row << " (" << lengths[row] << " bytes) column " << column;
        if (plain) {
            ASSERT_EQ(located[i], quick) << "row " << row << " column " << column;
        }
    }
}
}  // namespace

TEST(DelimitedReading, EveryReaderSeesTheSameRowsAndCells) {
    TempDir dir;
    for (const AwkwardCase& c : awkwardCases()) {
        // Failures below then name the case, which row and column numbers alone would not tell.
        SCOPED_TRACE(c.name);
        const DatasetPtr dataset = loadFixture(dir, std::string(c.name) + "." + c.extension, c.bytes);
        EXPECT_EQ(dataset->delimiter, c.delimiter);
        // The sniffer gets the raw bytes, including a byte order mark where the case has one, and
        // must pick the delimiter that the load picked.
        EXPECT_EQ(FormatDetection::sniffDelimiter(c.bytes), c.delimiter);
        EXPECT_EQ(dataset->headers, c.headers);
        // The loops below index c.rows with the dataset's row numbers and the dataset's row arrays
        // with the case's, so a different row count has to end the test here.
        ASSERT_EQ(dataset->rowCount(), static_cast<std::int64_t>(c.rows.size()));

        DelimitedFieldReader fieldReader(dataset->data.view(), dataset->delimiter);
        RowFieldReader rowReader(*dataset);
        for (std::int64_t index = 0; index < dataset->rowCount(); ++index) {
            const Cells& expected = c.rows[static_cast<std::size_t>(index)];
            EXPECT_EQ(*dataset->row(index), expected) << "TabularDataset::row " << index;

            // A row is a byte range of the file's data: its offset, and its length added to that.
            // The field reader works on such ranges and not on row numbers.
            const std::uint64_t start = dataset->rowOffsets[static_cast<std::size_t>(index)];
            const std::uint64_t end = start + dataset->rowLengths[static_cast<std::size_t>(index)];
            Cells visited;
            // The callback returns false for every cell, which keeps the walk going to the last
            // one, so visited collects the whole row.
            fieldReader.anyCell(start, end, dataset->columnCount(), [&](std::string_view cell) {
                visited.emplace_back(cell);
                return false;
            });
            EXPECT_EQ(visited, expected) << "field reader, all cells of row " << index;
            for (std::size_t column = 0; column < expected.size(); ++column) {
                EXPECT_EQ(fieldReader.field(start, end, static_cast<std::int64_t>(column)).text, expected[column])
                    << "field reader, row " << index << " column " << column;
                std::string_view quick;
                const std::string_view rowBytes(dataset->data.data() + start, end - start);
                // The test's own idea of a field the quick reading may not refuse: no quote
                // anywhere in the row, and only ASCII bytes in the cell itself. Other cells of the
                // row may be non-ASCII.
                const bool plain = rowBytes.find('"') == std::string_view::npos &&
                                   std::all_of(expected[column].begin(), expected[column].end(),
                                               [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
                // The check is one-sided. The quick reading may decline a field that is not plain,
                // such as the é that ends the first long row, but whatever it does return has to
                // be the right text.
                if (fieldReader.plainAsciiField(start, end, static_cast<std::int64_t>(column), quick)) {
                    EXPECT_EQ(quick, expected[column]) << "quick field reading, row " << index << " column " << column;
                } else {
                    EXPECT_FALSE(plain) << "no quick reading of a plain field, row " << index << " column " << column;
                }
                // Extraction gets a list of one row, so it must return exactly one value.
                EXPECT_EQ(extractColumnValues(*dataset, static_cast<std::int64_t>(column), RowIndices{index}),
                          Cells{expected[column]})
                    << "column extraction, row " << index << " column " << column;
            }

            // The size of expected is the first column past the row. The dash shows whether the
            // call wrote its output: a call that claims success must have replaced it with an
            // empty field.
            std::string_view beyond = "-";
            if (fieldReader.plainAsciiField(start, end, static_cast<std::int64_t>(expected.size()), beyond)) {
                EXPECT_EQ(beyond, "") << "quick field reading past the row's fields, row " << index;
            }

            const std::span<const std::string_view> read = rowReader.read(index);
            EXPECT_EQ(Cells(read.begin(), read.end()), expected) << "analysis row reader " << index;

            for (const std::string& cell : expected) {
                // An empty cell offers no text to search for.
                if (cell.empty()) continue;
                // Other rows may contain the same text, so the test asks only that this row is
                // among those found, not that it is the only one.
                const RowIndices found = filterRowIndices(*dataset, cell, false, true);
                EXPECT_TRUE(std::find(found.begin(), found.end(), index) != found.end())
                    << "plain search for '" << cell << "' misses row " << index;
            }
        }

        // The column locator reads every row of a column in one batch, as plainAsciiField does.
        std::vector<std::int64_t> allRows(c.rows.size());
        // With the rows listed in file order, place and row number coincide, so located can be
        // indexed by row below.
        std::iota(allRows.begin(), allRows.end(), std::int64_t{0});
        std::vector<std::string_view> located(allRows.size());
        // The bound is inclusive on purpose: the last round asks for a column one past the
        // headers, where the locator must still give the field reader's verdict.
        for (std::int64_t column = 0; column <= dataset->columnCount(); ++column) {
            DelimitedColumnLocator(dataset->data.view(), dataset->delimiter, column)
                .locate(dataset->rowOffsets.data(), dataset->rowLengths.data(), allRows.data(), allRows.size(),
                        located.data());
            for (std::size_t index = 0; index < c.rows.size(); ++index) {
                const std::uint64_t start = dataset->rowOffsets[index];
                std::string_view quick;
                const bool plain =
                    fieldReader.plainAsciiField(start, start + dataset->rowLengths[index], column, quick);
                EXPECT_EQ(!DelimitedColumnLocator::isUnresolved(located[index]), plain)
                    << "column locator's verdict, row " << index << " column " << column;
                if (plain) {
                    EXPECT_EQ(located[index], quick) << "column locator, row " << index << " column " << column;
                }
            }
        }

        // The reference list holds the distinct first cells in order of first appearance. An empty
        // first cell becomes # and the row number from 1: the row of two bare commas in
        // empty-last-field is the second row and gives #2.
        std::vector<std::string> expectedKeys;
        for (std::size_t index = 0; index < c.rows.size(); ++index) {
            const std::string& first = c.rows[index][0];
            const std::string key = first.empty() ? "#" + std::to_string(index + 1) : first;
            if (std::find(expectedKeys.begin(), expectedKeys.end(), key) == expectedKeys.end())
                expectedKeys.push_back(key);
        }
        // Column 0 is the key and no row list is given, so the places are the file's rows in
        // order.
        const DiffKeyTable keys(*dataset, 0);
        std::vector<std::string> keysRead;
        DiffKeyTable::KeyReader reader = keys.reader();
        DiffKeyTable::Key key;
        for (std::size_t place = 0; place < keys.placeCount(); ++place) {
            // A key that repeats is reported only at its first place, which matches the way
            // expectedKeys skips texts it already has.
            if (!keys.isFirstPlace(place)) continue;
            reader.read(place, key);
            // The text is copied out because the same Key object is filled again in the next
            // round. These first cells are all ASCII, so their canonical form is the cell text
            // itself.
            keysRead.emplace_back(key.canonical);
        }
        EXPECT_EQ(keysRead, expectedKeys) << "diff keys";
    }
}

// Random rows of every length up to past two blocks, of delimiters, quotes, non-ASCII bytes and
// letters, in shuffled order: the column locator's verdicts and fields are plainAsciiField's.
TEST(DelimitedReading, ColumnLocatorAgreesWithTheFieldReaderOnRandomRows) {
    // The fixed seed builds the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(20261218);
    // Four of the 17 characters are commas, which makes many short and empty fields. The high
    // bytes are drawn singly and need not form valid UTF-8, and the tab is ordinary content here
    // because the delimiter is a comma.
    const std::string alphabet = std::string("abcdefgh,,,,\"\x80\xC3\xA9") + '\t';
    std::string data;
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> lengths;
    // Every length from 0 to 200 occurs six times, 1206 rows in all, so rows end at every position
    // within a 64-byte block.
    for (std::uint32_t length = 0; length <= 200; ++length) {
        for (int copy = 0; copy < 6; ++copy) {
            // The offset is taken before the row's bytes are appended, and the length leaves out
            // the line break that follows them.
            offsets.push_back(data.size());
            lengths.push_back(length);
            const int quoteOdds = copy < 3 ? 0 : 40;  // half the rows hold no quote at all
            for (std::uint32_t i = 0; i < length; ++i) {
                char byte = alphabet[random() % alphabet.size()];
                // A drawn quote survives only if a second draw falls below quoteOdds. With odds 0
                // none does and each becomes q; with 40 about two in five stay.
                if (byte == '"' && static_cast<int>(random() % 100) >= quoteOdds) byte = 'q';
                data.push_back(byte);
            }
            data.push_back('\n');
        }
    }
    const std::size_t size = data.size();
    data.append(64, '\0');  // the readable padding of a dataset's bytes
    // The view ends at size, so the padding can be read but is not part of the data. It points
    // into data, which must not grow from here on, since a reallocation would leave the view
    // dangling.
    const std::string_view bytes(data.data(), size);
    std::vector<std::int64_t> rows(offsets.size());
    std::iota(rows.begin(), rows.end(), std::int64_t{0});
    std::shuffle(rows.begin(), rows.end(), random);

    // About 4 in 17 bytes are commas, so even a 200-byte row has around 47 of them. Column 40 is
    // reached only by long rows, and 70 usually lies past the last field.
    for (std::int64_t column : {0, 1, 2, 5, 9, 40, 70})
        ASSERT_NO_FATAL_FAILURE(expectLocatorAgrees(bytes, offsets, lengths, rows, column));
}

// Rows known to hold nine fields and no quote, of 9 to about 400 bytes: a column in the back half
// is counted from the row's end, and must give plainAsciiField's fields and verdicts, for rows
// read in file order (loaded a page ahead) and shuffled.
TEST(DelimitedReading, ColumnLocatorCountingFromTheRowsEndAgreesWithTheFieldReader) {
    // Nine fields of at most 45 bytes and eight commas make the longest possible row 9 * 45 + 8 =
    // 413 bytes.
    constexpr std::size_t kFields = 9;
    std::mt19937 random(20261219);
    // There is no comma and no quote in here, so only the separators written below split a row and
    // each row really has nine fields. The first eight characters are the ASCII ones.
    const std::string alphabet = "abcdefgh\x80\xC3\xA9";
    std::string data;
    std::vector<std::uint64_t> offsets;
    std::vector<std::uint32_t> lengths;
    for (int row = 0; row < 3000; ++row) {
        offsets.push_back(data.size());
        // The limit is drawn once per row, so some rows are short throughout and others span
        // several blocks. A width may be 0, which gives empty fields as well.
        const std::size_t widest = 1 + random() % 45;
        for (std::size_t field = 0; field < kFields; ++field) {
            if (field > 0) data.push_back(',');
            const std::size_t width = random() % (widest + 1);
            // About three fields in four draw from the first eight characters only. The rest use
            // the whole alphabet and may hold high bytes, for which the verdicts have to agree as
            // well.
            const bool ascii = random() % 4 != 0;
            for (std::size_t i = 0; i < width; ++i) data.push_back(alphabet[random() % (ascii ? 8 : alphabet.size())]);
        }
        // Measured after the last field and before the line break, which is not part of the row.
        lengths.push_back(static_cast<std::uint32_t>(data.size() - offsets.back()));
        data.push_back('\n');
    }
    const std::size_t size = data.size();
    data.append(64, '\0');
    const std::string_view bytes(data.data(), size);
    std::vector<std::int64_t> inOrder(offsets.size());
    std::iota(inOrder.begin(), inOrder.end(), std::int64_t{0});
    // Shuffling a copy keeps the file order available for the other run.
    std::vector<std::int64_t> shuffled = inOrder;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (const std::vector<std::int64_t>* rows : {&inOrder, &shuffled}) {
        // All nine columns are asked for, front and back half alike. Passing kFields promises that
        // every row has that many fields: counted from the end, column 8 of a ten-field row would
        // land on the tenth field.
        for (std::int64_t column = 0; column < static_cast<std::int64_t>(kFields); ++column)
            ASSERT_NO_FATAL_FAILURE(expectLocatorAgrees(bytes, offsets, lengths, *rows, column, kFields));
    }
}
