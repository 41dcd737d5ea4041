// The steps of a RowQuery: search and column filters, then sort, each skipped once a newer
// query has come.
#include "app/window/RowQuery.h"

#include <algorithm>
#include <iterator>

#include "engine/operations/ColumnFiltering.h"
#include "engine/operations/RowFiltering.h"
#include "ui/runs/RunTicket.h"

// An empty vector and nullopt mean different things: empty says the matched rows are the same and
// at most the sort differs, nullopt says the earlier rows cannot be reused. rowList is compared by
// pointer, so an equal list held elsewhere counts as different.
std::optional<std::vector<ColumnFilter>> RowQuery::filtersAddedTo(const RowQuery& earlier) const {
    if (search != earlier.search || useRegex != earlier.useRegex || rowList != earlier.rowList) return std::nullopt;
    std::vector<ColumnFilter> added = columnFilters;
    for (const ColumnFilter& filter : earlier.columnFilters) {
        const auto same = std::find(added.begin(), added.end(), filter);
        if (same == added.end()) return std::nullopt;
        // Each earlier filter uses up one equal entry, so duplicates pair off one by one: {A, B}
        // after {A} leaves {B}, while {A} after {A, A} gives nullopt.
        added.erase(same);
    }
    return added;
}

RowSelection RowQuery::run(const TabularDataset& dataset, const RunTicket& ticket, const Matched& earlier,
                           Matched* matched) const {
    std::string text = search.toStdString();
    RowSelection rows;
    std::optional<std::vector<ColumnFilter>> added;
    // Null earlier rows mean that every row was kept; there is no list to narrow, so the full path
    // runs.
    if (earlier.query && earlier.rows) added = filtersAddedTo(*earlier.query);
    if (added && added->empty()) {
        rows = RowSelection(earlier.rows);
    } else if (added) {
        rows = RowSelection(filterRowsByColumns(dataset, *added, false, std::span<const std::int64_t>(*earlier.rows)));
    } else {
        if (!columnFilters.empty())
            rows = RowSelection(filterDisplayedRows(dataset, {std::move(text), useRegex, false, columnFilters}));
        else if (!text.empty())
            rows = RowSelection(filterRowIndices(dataset, text, useRegex, false));
        else if (!rowList)
            rows = RowSelection::allRows(dataset.rowCount());
        if (rowList) {
            // columnFilters is tested before `text` because `text` was moved from when there are
            // filters. With neither, `rows` was never filled and the list itself is the answer.
            if (rows.isAllRows() || (columnFilters.empty() && text.empty())) {
                rows = RowSelection(rowList);
            } else {
                // Both lists ascend in file order, so one merge keeps the rows in both.
                RowIndices kept;
                const auto found = *rows.indices();
                std::set_intersection(found.begin(), found.end(), rowList->begin(), rowList->end(),
                                      std::back_inserter(kept));
                rows = RowSelection(std::move(kept));
            }
        }
    }
    // A stale run leaves before `matched` is written, so the caller's record keeps its former
    // contents.
    if (!ticket.isCurrent()) return {};
    // Recorded before the sort, so the rows are still in ascending file order for a later run to
    // narrow.
    if (matched) *matched = {std::make_shared<const RowQuery>(*this), rows.isAllRows() ? nullptr : rows.materialized()};
    if (!sortKeys.empty()) rows = RowSelection(sortedRowIndicesByKeys(dataset, *rows.materialized(), sortKeys));
    return rows;
}
