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

    // The rows a query's search, column filters and row list kept, in file order, before its
    // sort. A later query that only adds filters (or changes only the sort) starts from these
    // instead of reading every row again: adding a chip costs the rows already shown.
    struct Matched {
        std::shared_ptr<const RowQuery> query;   // the query that kept them; its sort plays no part
        std::shared_ptr<const RowIndices> rows;  // ascending; null when every row was kept
    };

    // The rows of `dataset` the query keeps, in display order. Returns early (with no rows) once
    // `ticket` is stale, so fast typing leaves no queue of searches and sorts nobody will see.
    // Without a search, filters or a sort every row shows in file order as a range, without a list.
    // `earlier`, from a previous run on the same dataset, is narrowed where it can be; `matched`
    // receives what this run kept before sorting, for the next one.
    RowSelection run(const TabularDataset& dataset, const RunTicket& ticket, const Matched& earlier = {},
                     Matched* matched = nullptr) const;

private:
    // The filters this query adds to `earlier`'s when it keeps a subset of earlier's rows (the
    // same search and row list, and every filter of earlier's still there); nothing otherwise.
    std::optional<std::vector<ColumnFilter>> filtersAddedTo(const RowQuery& earlier) const;
};
