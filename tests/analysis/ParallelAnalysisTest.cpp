// The comparison and the export cut into ranges on several threads give exactly what one pass
// gives: the same diff items in the same order with the same counts, byte-identical files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analysis/diff/CSVDiffEngine.h"
#include "analysis/export/SafeExporter.h"
#include "engine/formats/TabularEngine.h"
#include "engine/core/parallel/ParallelRanges.h"
#include "support/TempDir.h"

namespace {
// Small grains cut the 400 rows of a side into many ranges, so rows that share a key end up in
// different ones. Apart from 1, none of these divides 400; 97 goes in four times and leaves 12
// rows over.
constexpr std::size_t kGrains[] = {1, 3, 7, 97};
// Larger than any row count, so the work stays in a single range and serves as the reference.
constexpr std::size_t kOnePass = SIZE_MAX;

// The text is parsed from memory with the format given, so no input file is needed.
DatasetPtr load(const std::string& text) {
    return TabularEngine::loadData(ByteBuffer::copyOf(text), std::nullopt, "t.csv", TabularFormat::csv);
}

// Keys with repeats (the last row wins), empty keys (filed by row number), canonically
// equivalent spellings, and cells that need quoting or formula protection.
std::string sideText(int variant) {
    // These are raw CSV fields, pasted into the text as they stand. The quoted one is therefore
    // the cell q followed by a comma, and the key k2 is there twice.
    const char* keys[] = {"k1", "k2", "", "caf\xC3\xA9", "cafe\xCC\x81", "k2", "=k3", "k4", "\"q,\"", "k5"};
    std::string text = "key,value,note\n";
    for (int row = 0; row < 400; ++row) {
        // 7 and 10 share no factor, so ten rows in a row use all ten keys: variant 0 starts 0, 7,
        // 4, 1. The variant shifts the cycle, so the same row number has another key on the other
        // side.
        const int pick = (row * 7 + variant) % 10;
        std::string key = keys[pick];
        // Only k1 and k5 get a number. In variant 0, row 40 picks 280 % 10 = 0 and becomes k1 with
        // 40 % 37 = 3, that is k13. The other variant wraps at another number, which leaves some
        // keys on one side only.
        if (pick == 0 || pick == 9) key += std::to_string(row % (37 + variant));
        // Only 0 to 10 occur, so using this column as the key gives very many repeats.
        const std::string value = std::to_string((row * (3 + variant)) % 11);
        text += key + "," + value + "," + (row % 5 == variant ? "-x" : "n\xC3\xA9") + "\n";
    }
    return text;
}

// Binary mode keeps line endings untouched, so the comparison really is byte for byte.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
}  // namespace

TEST(ParallelEquivalence, DiffGivesTheItemsOfOnePassInTheSameOrder) {
    DatasetPtr left = load(sideText(0));
    DatasetPtr right = load(sideText(1));
    // The three names cover mixed keys, a few heavily repeated ones, and a column neither side
    // has, where every row is keyed by its position.
    for (const std::optional<std::string>& key :
         {std::optional<std::string>("key"), std::optional<std::string>("value"),
          std::optional<std::string>("absent")}) {
        CSVDiffResult expected;
        {
            // The setting lasts as long as this object. The inner block ends it before the loop
            // below sets its own grains.
            const ParallelRanges::ScopedGrain onePass(kOnePass);
            expected = CSVDiffEngine::compare(*left, *right, key);
        }
        // Makes sure the reference contains differences; two empty item lists would be equal
        // whatever the ranges did.
        ASSERT_GT(expected.modifiedCount + expected.addedCount + expected.removedCount, 0);
        for (std::size_t grain : kGrains) {
            const ParallelRanges::ScopedGrain ranges(grain);
            CSVDiffResult result = CSVDiffEngine::compare(*left, *right, key);
            result.durationMs = expected.durationMs;
            EXPECT_EQ(result, expected) << "key " << *key << " grain " << grain;
        }
    }
}

TEST(ParallelEquivalence, DiffOfListedLeftRowsGivesTheItemsOfOnePass) {
    DatasetPtr left = load(sideText(0));
    DatasetPtr right = load(sideText(1));
    std::vector<std::int64_t> rows;
    // Rows 1, 4, 7 and so on, so a place in the list is never the row number, and keys built from
    // the place would show up as a difference.
    for (std::int64_t row = 1; row < left->rowCount(); row += 3) rows.push_back(row);
    CSVDiffResult expected;
    {
        const ParallelRanges::ScopedGrain onePass(kOnePass);
        expected = CSVDiffEngine::compare(*left, rows, *right, "key");
    }
    for (std::size_t grain : kGrains) {
        const ParallelRanges::ScopedGrain ranges(grain);
        CSVDiffResult result = CSVDiffEngine::compare(*left, rows, *right, "key");
        result.durationMs = expected.durationMs;
        EXPECT_EQ(result, expected) << "grain " << grain;
    }
}

TEST(ParallelEquivalence, ExportWritesTheBytesOfOnePass) {
    TempDir folder;
    DatasetPtr dataset = load(sideText(2));
    // Out of order, with row 3 twice and both the first and last rows, 0 and 399. The export has
    // to keep this order and the repeat when ranges are written separately.
    const std::vector<std::int64_t> listed = {5, 3, 3, 399, 0, 17, 250, 1};
    for (ExportFormat format : {ExportFormat::csv, ExportFormat::jsonl}) {
        for (bool protection : {false, true}) {
            for (const SafeExporter::OptionalRowIndices rows :
                 {SafeExporter::OptionalRowIndices(), SafeExporter::OptionalRowIndices(listed)}) {
                // Each combination of format, protection and rows writes its reference again to
                // this same path, before the files compared with it.
                const std::string onePassPath = (folder.path() / "one").string();
                {
                    const ParallelRanges::ScopedGrain onePass(kOnePass);
                    ASSERT_TRUE(SafeExporter::exportDataset(*dataset, rows, onePassPath, format, protection));
                }
                for (std::size_t grain : kGrains) {
                    const ParallelRanges::ScopedGrain ranges(grain);
                    const std::string path = (folder.path() / ("g" + std::to_string(grain))).string();
                    ASSERT_TRUE(SafeExporter::exportDataset(*dataset, rows, path, format, protection));
                    EXPECT_EQ(contents(path), contents(onePassPath)) << "grain " << grain;
                }
            }
        }
    }
}
