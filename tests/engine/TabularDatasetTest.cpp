// Row access, cell access and the flush-when-full cache of a dataset.
#include <gtest/gtest.h>

#include <thread>

#include "engine/formats/TabularEngine.h"

namespace {
using Fields = std::vector<std::string>;

DatasetPtr csv(std::string_view bytes) {
    return TabularEngine::loadData(ByteBuffer::copyOf(bytes), std::nullopt, "t.csv", TabularFormat::csv);
}
}  // namespace

TEST(TabularDataset, OutOfRangeAccessGivesEmptyResults) {
    DatasetPtr dataset = csv("a,b,c\nx,y,z\n");
    // Tests the index just before the first row and the one just past the last. The result of
    // row() is dereferenced, so it must point to an empty row rather than be null.
    for (std::int64_t index : {std::int64_t{-1}, dataset->rowCount()}) {
        EXPECT_TRUE(dataset->row(index)->empty());
        EXPECT_EQ(dataset->cell(index, 0), "");
        EXPECT_EQ(dataset->rawRowSlice(index), "");
    }
    EXPECT_EQ(dataset->cachedRowCount(), 0) << "out-of-range rows are not cached";
    EXPECT_EQ(dataset->cell(0, -1), "");
    EXPECT_EQ(dataset->cell(0, 3), "");
}

// The header fixes the column count at 3. Decoded rows are padded up to it but not cut down to it,
// and the raw slice leaves out the line ending.
TEST(TabularDataset, ShortRowsArePaddedAndLongRowsKeepTheirExtraCells) {
    DatasetPtr dataset = csv("h1,h2,h3\na,b\na,b,c,d\n");
    EXPECT_EQ(*dataset->row(0), (Fields{"a", "b", ""}));
    EXPECT_EQ(*dataset->row(1), (Fields{"a", "b", "c", "d"}));
    EXPECT_EQ(dataset->cell(1, 3), "d");
    EXPECT_EQ(dataset->columnCount(), 3);
    EXPECT_EQ(dataset->rawRowSlice(1), "a,b,c,d");
    // 9 bytes of header, 4 of the first row and 8 of the second, line feeds included.
    EXPECT_EQ(dataset->fileSizeBytes, 21);
}

TEST(TabularDataset, CacheIsFlushedWholeWhenFull) {
    std::string text = "n\n";
    for (int i = 0; i < 5000; ++i) text += std::to_string(i) + "\n";
    DatasetPtr dataset = csv(text);

    RowCellsPtr first = dataset->row(0);
    EXPECT_EQ(dataset->row(0), first) << "a second request is a cache hit";
    // Row 0 is already cached, so rows 1 to 4095 fill the cache to exactly 4096 entries without a
    // flush.
    for (std::int64_t i = 1; i < TabularDataset::maxCacheEntries; ++i) dataset->row(i);
    EXPECT_EQ(dataset->cachedRowCount(), 4096);
    // One more row finds the cache full: all entries are dropped before this one is stored,
    // leaving 1.
    dataset->row(4096);
    EXPECT_EQ(dataset->cachedRowCount(), 1);
    // The test still holds the first row, so its address can't be reused and the pointers must
    // differ. A returned row has to stay readable after its cache entry is gone.
    RowCellsPtr again = dataset->row(0);
    EXPECT_NE(again, first) << "decoded again after the flush";
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(dataset->cachedRowCount(), 2);
}

TEST(TabularDataset, ConcurrentReadersSeeConsistentRows) {
    std::string text = "n,sq\n";
    for (int i = 0; i < 20000; ++i) text += std::to_string(i) + "," + std::to_string(i * i) + "\n";
    DatasetPtr dataset = csv(text);
    std::vector<std::thread> readers;
    std::atomic<int> mismatches{0};
    // Starts 0, 1 and 2 with a step of 3 cover all rows between them. The fourth thread starts at
    // 3 and so asks for the same rows as the first, apart from row 0.
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (int i = t; i < 20000; i += 3) {
                if (dataset->cell(i, 1) != std::to_string(i * i)) ++mismatches;
            }
        });
    }
    // Joining first makes the mismatch count final before it is read.
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_LE(dataset->cachedRowCount(), TabularDataset::maxCacheEntries);
}
