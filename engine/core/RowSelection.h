// RowSelection: the rows on show, in display order. Either every row of a dataset in file order,
// held as a count alone, or a list that a filter or sort produced, shared and never copied. A
// selection costs a count and a shared pointer whatever its length, so passing one around (to
// the table, the inspector's run, an export) is free.
//
//     RowSelection all = RowSelection::allRows(dataset->rowCount());   // nothing allocated
//     RowSelection hits(filterRowIndices(*dataset, "hold", false, false));
//     for (std::int64_t position = 0; position < hits.size(); ++position) use(hits[position]);
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/core/RowIndexLists.h"

class RowSelection {
public:
    // No rows.
    RowSelection() = default;
    // Takes a produced list.
    explicit RowSelection(RowIndices rows) : RowSelection(std::make_shared<const RowIndices>(std::move(rows))) {}
    // Shares a produced list; a null list selects no rows.
    explicit RowSelection(std::shared_ptr<const RowIndices> rows)
        : count_(rows ? static_cast<std::int64_t>(rows->size()) : 0), rows_(std::move(rows)) {}

    // Rows 0 … rowCount − 1 in file order, without a list.
    static RowSelection allRows(std::int64_t rowCount) {
        RowSelection selection;
        selection.count_ = rowCount > 0 ? rowCount : 0;
        selection.isAll_ = true;
        return selection;
    }

    std::int64_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Whether this is the range of every row in file order (no list behind it).
    bool isAllRows() const { return isAll_; }

    // The dataset row at display position `position`; the caller keeps 0 <= position < size().
    std::int64_t operator[](std::int64_t position) const {
        assert(position >= 0 && position < count_);
        return isAll_ ? position : (*rows_)[static_cast<std::size_t>(position)];
    }

    // The form the engine's operations take: none for every row in file order, else the list.
    std::optional<std::span<const std::int64_t>> indices() const {
        if (isAll_) return std::nullopt;
        if (!rows_) return std::span<const std::int64_t>();
        return std::span<const std::int64_t>(*rows_);
    }

    // A list of the rows: the shared one, or a new 0 … size() − 1 for the range. Only for
    // operations that need positions in memory (a sort); it costs 8 bytes per row for the range.
    std::shared_ptr<const RowIndices> materialized() const {
        if (!isAll_) return rows_ ? rows_ : std::make_shared<const RowIndices>();
        return std::make_shared<const RowIndices>(allRowIndices(static_cast<std::size_t>(count_)));
    }

    // Whether both select the same rows through the same storage: the same range, or the same
    // list object. Equal contents in two different lists do not count.
    bool isSameAs(const RowSelection& other) const {
        return isAll_ == other.isAll_ && count_ == other.count_ && rows_ == other.rows_;
    }

private:
    std::int64_t count_ = 0;                  // number of rows selected
    bool isAll_ = false;                      // the range 0 … count_ − 1, rows_ unused
    std::shared_ptr<const RowIndices> rows_;  // the produced list when !isAll_; may be null (no rows)
};
