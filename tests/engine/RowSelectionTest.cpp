// The row selection: the range of every row and a produced list read alike, and each reaches the
// engine's operations in the form they take (none for every row, else the list).
#include <gtest/gtest.h>

#include "engine/core/RowSelection.h"
#include "engine/formats/TabularEngine.h"
#include "engine/operations/ColumnStatistics.h"

TEST(RowSelection, RangeListAndNothingReadAlikeAndReachTheOperations) {
    const DatasetPtr dataset =
        TabularEngine::loadData(ByteBuffer::copyOf("n,m\n5,a\n,b\n7,c\n"), std::nullopt, "t.csv", TabularFormat::csv);
    const struct {
        const char* name;
        RowSelection selection;
        RowIndices rows;
        bool isAll;
    } cases[] = {
        {"range", RowSelection::allRows(dataset->rowCount()), {0, 1, 2}, true},
        {"list", RowSelection(RowIndices{2, 0}), {2, 0}, false},
        {"nothing", RowSelection(), {}, false},
        {"null list", RowSelection(std::shared_ptr<const RowIndices>()), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.selection.isAllRows(), c.isAll);
        EXPECT_EQ(c.selection.size(), static_cast<std::int64_t>(c.rows.size()));
        RowIndices read;
        for (std::int64_t position = 0; position < c.selection.size(); ++position)
            read.push_back(c.selection[position]);
        EXPECT_EQ(read, c.rows);
        EXPECT_EQ(*c.selection.materialized(), c.rows);
        // Only the range stands for "every row"; an empty list is no rows, never all of them.
        EXPECT_EQ(c.selection.indices().has_value(), !c.isAll);
        EXPECT_EQ(computeColumnStats(*dataset, 0, c.selection.indices()),
                  computeColumnStats(*dataset, 0, std::span(c.rows)));
    }
}

TEST(RowSelection, CopiesShareTheListAndOnlyTheSameStorageIsTheSame) {
    const RowSelection list(RowIndices{1, 0});
    const RowSelection copy = list;
    EXPECT_TRUE(copy.isSameAs(list));
    EXPECT_FALSE(RowSelection(RowIndices{1, 0}).isSameAs(list)) << "equal contents in another list";
    EXPECT_TRUE(RowSelection::allRows(3).isSameAs(RowSelection::allRows(3)));
    EXPECT_FALSE(RowSelection::allRows(3).isSameAs(RowSelection::allRows(4)));
    EXPECT_FALSE(RowSelection::allRows(0).isSameAs(RowSelection()));
    EXPECT_EQ(copy.materialized().get(), list.materialized().get()) << "a produced list is never copied";
}
