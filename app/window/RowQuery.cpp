// The steps of a RowQuery: search and column filters, then sort, each skipped once a newer
// query has come.
#include "app/window/RowQuery.h"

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
    else
        rows = RowSelection::allRows(dataset.rowCount());
    if (!ticket.isCurrent()) return {};
    if (!sortKeys.empty()) rows = RowSelection(sortedRowIndicesByKeys(dataset, *rows.materialized(), sortKeys));
    return rows;
}
