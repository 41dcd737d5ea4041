// The steps of a RowQuery: search, then sort, each skipped once a newer query has come.
#include "app/window/RowQuery.h"

#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"
#include "ui/runs/RunTicket.h"

RowSelection RowQuery::run(const TabularDataset& dataset, const RunTicket& ticket) const {
    const std::string text = search.toStdString();
    RowSelection rows = text.empty() ? RowSelection::allRows(dataset.rowCount())
                                     : RowSelection(filterRowIndices(dataset, text, useRegex, false));
    // Column filters go here: each narrows `rows` further.
    if (!ticket.isCurrent()) return {};
    if (sortColumn) rows = RowSelection(sortedRowIndices(dataset, *rows.materialized(), *sortColumn, sortAscending));
    return rows;
}
