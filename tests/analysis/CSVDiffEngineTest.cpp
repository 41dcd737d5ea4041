// Key-based comparison of two real files: key choice, positional keys, last row wins, emission
// order, counts over distinct keys, combined headers and text equality.
#include <gtest/gtest.h>

#include "analysis/AnalysisFixtures.h"
#include "analysis/diff/CSVDiffEngine.h"
#include "engine/core/TextOrder.h"

namespace {
using Cells = std::vector<std::string>;

// Each compare writes both texts to the same two file names in the fixture's directory and loads
// them from there. The dataset handles are locals, gone by the time a test looks at the result, so
// the rows an item points to must stay readable without them.
struct DiffFixture {
    TempDir dir;
    CSVDiffResult compare(std::string_view left, std::string_view right,
                          std::optional<std::string> key = std::nullopt) {
        DatasetPtr l = loadFixture(dir, "left.csv", left);
        DatasetPtr r = loadFixture(dir, "right.csv", right);
        return CSVDiffEngine::compare(*l, *r, key);
    }
};

// An id is the kind, "::" and the key, so one list comparison checks which items exist, what
// happened to each and the order they were emitted in.
std::vector<std::string> itemIds(const CSVDiffResult& result) {
    std::vector<std::string> ids;
    for (const DiffRowItem& item : result.items) ids.push_back(item.id);
    return ids;
}
}  // namespace

TEST(CSVDiffEngine, IdenticalFilesReportNothingAndCountEveryKeyUnchanged) {
    DiffFixture f;
    // Four data rows but three distinct keys, since key 2 stands twice on each side; a count over
    // rows would give 4.
    const std::string text = "id,name\n1,a\n2,b\n2,b\n3,c\n";
    CSVDiffResult result = f.compare(text, text);
    EXPECT_TRUE(result.items.empty());
    EXPECT_EQ(result.unchangedCount, 3) << "counts are over distinct keys";
    EXPECT_EQ(result.addedCount + result.removedCount + result.modifiedCount, 0);
    EXPECT_EQ(result.keyColumnName, "id") << "without a key name the first left header is the key";
    // The elapsed time differs from run to run, so only its sign can be checked.
    EXPECT_GE(result.durationMs, 0.0);
}

TEST(CSVDiffEngine, ModifiedRowCarriesBothRowsAndTheChangedCells) {
    DiffFixture f;
    CSVDiffResult result = f.compare("id,qty\n7,1\n", "id,qty\n7,2\n", "id");
    // ASSERT rather than EXPECT, because items[0] below must not be read when the list is empty.
    ASSERT_EQ(result.items.size(), 1u);
    const DiffRowItem& item = result.items[0];
    EXPECT_EQ(item.id, "modified::7");
    EXPECT_EQ(item.kind, DiffRowKind::modified);
    EXPECT_EQ(*item.leftRow, (Cells{"7", "1"}));
    EXPECT_EQ(*item.rightRow, (Cells{"7", "2"}));
    // A change holds the column name, the left text and the right text. The id column is equal on
    // both sides and so is not listed.
    EXPECT_EQ(item.cellChanges, (std::vector<CellChange>{{"qty", "1", "2"}}));
    EXPECT_EQ(item.cellChanges[0].id, "qty");
    EXPECT_EQ(result.modifiedCount, 1);
}

TEST(CSVDiffEngine, EmitsLeftKeysInOrderThenAddedRightKeys) {
    DiffFixture f;
    // B has no right row and is removed, A goes from 1 to 2, and C is met only on the right. The
    // left order B, A is kept although it is not sorted, and C follows after all left keys.
    CSVDiffResult result = f.compare("id,v\nB,1\nA,1\n", "id,v\nA,2\nC,1\n");
    EXPECT_EQ(itemIds(result), (std::vector<std::string>{"removed::B", "modified::A", "added::C"}));
    // The side that lacks the key is a null row pointer, so code that reads an item has to look at
    // its kind or test the pointer first.
    EXPECT_EQ(result.items[0].rightRow, nullptr);
    EXPECT_EQ(result.items[2].leftRow, nullptr);
    EXPECT_TRUE(result.items[2].cellChanges.empty());
    EXPECT_EQ(result.addedCount, 1);
    EXPECT_EQ(result.removedCount, 1);
    EXPECT_EQ(result.modifiedCount, 1);
}

TEST(CSVDiffEngine, LastRowWithAKeyWinsButKeepsTheFirstPosition) {
    DiffFixture f;
    // Key 7's last left row is 7,2, which equals the right row. Taking the first row, 7,1, would
    // report a modification instead.
    EXPECT_EQ(f.compare("id,qty\n7,1\n7,2\n", "id,qty\n7,2\n", "id").unchangedCount, 1);

    // A is first seen before B but its last row comes after it. A must still be listed first, and
    // its old value must be the 2 of the last row, not the 1 of the first.
    CSVDiffResult result = f.compare("id,v\nA,1\nB,1\nA,2\n", "id,v\nA,3\nB,2\n");
    EXPECT_EQ(itemIds(result), (std::vector<std::string>{"modified::A", "modified::B"}));
    EXPECT_EQ(result.items[0].cellChanges[0].oldValue, "2");
}

TEST(CSVDiffEngine, RowsWithoutAKeyCellAreKeyedByTheirPosition) {
    DiffFixture f;
    // The fifth data row has an empty key cell on both sides. Positions count from 1 without the
    // header, so both rows become #5 and meet, and x against y makes the single item.
    CSVDiffResult result = f.compare("id,v\n1,a\n2,a\n3,a\n4,a\n,x\n", "id,v\n1,a\n2,a\n3,a\n4,a\n,y\n");
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].id, "modified::#5");

    // Short row: the key cell is missing, so the row falls back to its position.
    CSVDiffResult shortRow = f.compare("v,id\nx\n", "v,id\nx\n", "id");
    // Both files key their only row #1 and hold the same lone cell, so the rows match and are
    // equal.
    EXPECT_EQ(shortRow.unchangedCount, 1);
}

TEST(CSVDiffEngine, KeyColumnOnOneSideOnlyMatchesPositionsOnTheOther) {
    DiffFixture f;
    CSVDiffResult result = f.compare("id,v\nk1,a\n#2,b\n", "v\na\nb\nc\n", "id");
    EXPECT_EQ(result.keyColumnName, "id");
    // Left keys k1 and #2; right keys #1, #2, #3. The literal "#2" matches the positional #2.
    EXPECT_EQ(itemIds(result), (std::vector<std::string>{"removed::k1", "modified::#2", "added::#1", "added::#3"}));
    // Both second rows have b under v, so v is no change. The right file has no id column, which
    // reads as an empty cell against the left's "#2".
    EXPECT_EQ(result.items[1].cellChanges, (std::vector<CellChange>{{"id", "#2", ""}}));

    // A key name that neither file has is no error: both sides fall back to positions, and the
    // name is still reported as it was asked for.
    CSVDiffResult missingEverywhere = f.compare("a\n1\n", "a\n2\n", "nope");
    EXPECT_EQ(missingEverywhere.keyColumnName, "nope");
    EXPECT_EQ(itemIds(missingEverywhere), (std::vector<std::string>{"modified::#1"}));
}

TEST(CSVDiffEngine, HeaderlessDatasetsCompareByPosition) {
    DatasetPtr left = headerlessDataset("a\nb\n");
    DatasetPtr right = headerlessDataset("a\nc\nd\n");
    CSVDiffResult result = CSVDiffEngine::compare(*left, *right, std::nullopt);
    // No key was named and there is no left header to fall back on, so the name stays empty.
    EXPECT_EQ(result.keyColumnName, "");
    EXPECT_TRUE(result.headers.empty());
    // No columns to compare: every matched position is unchanged; the extra right row is added.
    EXPECT_EQ(result.unchangedCount, 2);
    EXPECT_EQ(itemIds(result), (std::vector<std::string>{"added::#3"}));
}

TEST(CSVDiffEngine, CombinedHeadersAndOneSidedColumns) {
    DiffFixture f;
    CSVDiffResult result = f.compare("id,a,a,gone\n1,x,y,z\n", "id,note,a,note\n1,n,x,m\n");
    // All left headers come first, with the repeated a kept. Then come the right headers the left
    // does not have, and note is added once although the right file holds it twice.
    EXPECT_EQ(result.headers, (Cells{"id", "a", "a", "gone", "note"}));
    ASSERT_EQ(result.items.size(), 1u);
    // Repeated names read their first position on each side; cells past a side's headers are never compared.
    EXPECT_EQ(result.items[0].cellChanges, (std::vector<CellChange>{{"gone", "z", ""}, {"note", "", "n"}}));
}

TEST(CSVDiffEngine, ValuesCompareAsExactText) {
    DiffFixture f;
    // The three pairs are 1 against 1.0, x against x with a trailing space, and a against A. Each
    // must count as a change.
    CSVDiffResult result = f.compare("id,v,w,c\n1,1,x,a\n", "id,v,w,c\n1,1.0,x ,A\n");
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].cellChanges.size(), 3u) << "no numeric reading, no trimming, no case folding";
}

TEST(CSVDiffEngine, CanonicallyEquivalentKeysMatch) {
    DiffFixture f;
    const std::string composed = "caf\xC3\xA9";     // é as one code point
    const std::string decomposed = "cafe\xCC\x81";  // e + combining acute
    // The two spellings differ in bytes but form one key, so the result is one modified row and
    // not a removed row plus an added one.
    CSVDiffResult result = f.compare("id,v\n" + composed + ",1\n", "id,v\n" + decomposed + ",2\n");
    ASSERT_EQ(result.items.size(), 1u);
    EXPECT_EQ(result.items[0].kind, DiffRowKind::modified);
    EXPECT_EQ(result.items[0].key, composed) << "the key is shown as the left side wrote it";

    // The same pair as cell values: exact text comparison still treats canonically equivalent
    // spellings as equal, so no change is reported.
    CSVDiffResult cells = f.compare("id,v\n1," + composed + "\n", "id,v\n1," + decomposed + "\n");
    EXPECT_TRUE(cells.items.empty());
    EXPECT_EQ(cells.unchangedCount, 1);
}

TEST(CSVDiffEngine, ListedLeftRowsCompareLikeAFileOfOnlyThoseRows) {
    DiffFixture f;
    const std::string right = "id,v\n1,a\n2,changed\n4,d\n";
    // Rows 0, 2 and 3 of the left side; key 3's row 1 is not listed, and key 2 repeats.
    const std::string left = "id,v\n1,a\n3,c\n2,b\n2,b2\n";
    // Row numbers count data rows from 0, without the header: 0 is 1,a, 2 is 2,b and 3 is 2,b2.
    const std::vector<std::int64_t> rows = {0, 2, 3};
    DatasetPtr l = loadFixture(f.dir, "whole.csv", left);
    DatasetPtr r = loadFixture(f.dir, "right.csv", right);
    CSVDiffResult listed = CSVDiffEngine::compare(*l, rows, *r, std::nullopt);
    CSVDiffResult expected = f.compare("id,v\n1,a\n2,b\n2,b2\n", right);
    // The two runs take different times. Copying the duration lets the whole results be compared
    // with one equality.
    listed.durationMs = expected.durationMs;
    EXPECT_EQ(listed, expected);
    // Key 2 is compared through its last listed row, b2 against changed. Key 3 is absent from the
    // items because its row was not listed; it must not show up as removed.
    EXPECT_EQ(itemIds(listed), (std::vector<std::string>{"modified::2", "added::4"}));

    // A row without a key keeps its number in the file.
    DatasetPtr keyless = loadFixture(f.dir, "keyless.csv", "id,v\n1,a\n,b\n");
    // The list has one place, 0, but it names file row 1. The key must come from the file row,
    // giving #2; numbering by place in the list would give #1.
    const std::vector<std::int64_t> second = {1};
    EXPECT_EQ(itemIds(CSVDiffEngine::compare(*keyless, second, *r, std::nullopt)),
              (std::vector<std::string>{"removed::#2", "added::1", "added::2", "added::4"}));
}
