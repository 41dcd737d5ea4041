// SheetContext: all that a sheet sees of the window that opens it: the dataset, the rows the
// window displays, the columns its table shows and what filtered the rows, as they are when the
// sheet opens. A sheet closes itself through QDialog (accept, reject or close); the window
// watches QDialog::finished. Sheets include nothing of the window.
#pragma once

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"

struct SheetContext {
    DatasetPtr dataset;                           // the window's dataset, or null
    RowSelection displayedRows = RowSelection();  // the rows the table shows, in display order
    // Every column of the dataset in the order the table shows them, hidden ones in their places;
    // empty when the table shows them in file order.
    std::vector<std::int64_t> columnOrder = {};
    std::vector<std::int64_t> hiddenColumns = {};  // the columns the table hides
    // What chose the displayed rows, one text each: the search, then each column filter as its
    // chip reads; empty when every row shows.
    QStringList appliedFilters = {};

    // The columns the table shows, in its order, hidden ones too when `includeHidden`; none when
    // that is every column in file order.
    std::optional<std::vector<std::int64_t>> shownColumns(bool includeHidden) const {
        if (columnOrder.empty() && (includeHidden || hiddenColumns.empty())) return std::nullopt;
        std::vector<std::int64_t> order = columnOrder;
        if (order.empty() && dataset) {
            for (std::int64_t column = 0; column < dataset->columnCount(); ++column) order.push_back(column);
        }
        std::vector<std::int64_t> shown;
        for (const std::int64_t column : order) {
            const bool hidden = std::find(hiddenColumns.begin(), hiddenColumns.end(), column) != hiddenColumns.end();
            if (includeHidden || !hidden) shown.push_back(column);
        }
        return shown;
    }
};
