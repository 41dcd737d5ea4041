// The steps of a RowQuery: search and column filters, then sort, each skipped once a newer
// query has come.
#include "app/window/RowQuery.h"

#include <algorithm>
#include <iterator>

#include "engine/operations/ColumnFiltering.h"
#include "engine/operations/RowFiltering.h"
#include "ui/runs/RunTicket.h"

RowSelection RowQuery::run(const TabularDataset& dataset, const RunTicket& ticket) const {
    std::string text = search.toStdString();
    RowSelection rows;
    if (!columnFilters.empty())
        rows = RowSelection(filterDisplayedRows(dataset, {std::move(text), useRegex, false, columnFilters}));
    else if (!text.empty())
        rows = RowSelection(filterRowIndices(dataset, text, useRegex, false));
    else if (!rowList)
        rows = RowSelection::allRows(dataset.rowCount());
    if (rowList) {
        if (rows.isAllRows() || (columnFilters.empty() && text.empty())) {
            rows = RowSelection(rowList);
        } else {
            // Both lists ascend in file order, so one merge keeps the rows in both.
            RowIndices kept;
            const auto matched = *rows.indices();
            std::set_intersection(matched.begin(), matched.end(), rowList->begin(), rowList->end(),
                                  std::back_inserter(kept));
            rows = RowSelection(std::move(kept));
        }
    }
    if (!ticket.isCurrent()) return {};
    if (!sortKeys.empty()) rows = RowSelection(sortedRowIndicesByKeys(dataset, *rows.materialized(), sortKeys));
    return rows;
}
