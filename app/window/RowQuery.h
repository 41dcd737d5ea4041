// RowQuery: everything that decides which rows the window shows and in which order: the search
// (plain or regular expression), the column filters (the filter bar's chips, ANDed with the
// search), a list of rows to stay within (the irregular rows the status bar offers) and the sort. The session runs one RowQuery at a time over its dataset; a new query
// supersedes the one in flight.
//
//     RowQuery query{.search = "customs hold", .sortKeys = {{7, true}, {3, false}}};
//     RowSelection rows = query.run(*dataset, ticket);   // on a worker thread
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnFilter.h"
#include "engine/operations/MultiKeySorting.h"

class RunTicket;

struct RowQuery {
    QString search;                           // the search field's text; empty shows every row
    bool useRegex = false;                    // `search` is a regular expression
    std::vector<ColumnFilter> columnFilters;  // the filter bar's chips, ANDed with the search
    // Ascending row indices the rows are kept within; null keeps every row. Shared with the
    // dataset's load facts, so showing a long list copies nothing.
    std::shared_ptr<const std::vector<std::int64_t>> rowList;
    std::vector<SortKey> sortKeys;  // the sort, first key first; none keeps file order

    // The first sort key's column and direction (the header's arrow), or nothing.
    std::optional<int> sortColumn() const {
        return sortKeys.empty() ? std::nullopt : std::optional<int>(static_cast<int>(sortKeys.front().column));
    }
    bool sortAscending() const { return sortKeys.empty() || sortKeys.front().ascending; }

    bool operator==(const RowQuery&) const = default;

    // The rows of `dataset` the query keeps, in display order. Returns early (with no rows) once
    // `ticket` is stale, so fast typing leaves no queue of searches and sorts nobody will see.
    // Without a search, filters or a sort every row shows in file order as a range, without a list.
    RowSelection run(const TabularDataset& dataset, const RunTicket& ticket) const;
};
