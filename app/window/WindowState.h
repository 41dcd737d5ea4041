// WindowState: what the window knows about the open file: the dataset, the rows it shows, the
// query that chose them, the selected column and its statistics, and whether a load runs.
// Owned by WindowSession and changed on the GUI thread only; background runs get copies.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/window/RowQuery.h"
#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnStats.h"

struct WindowState {
    DatasetPtr dataset;                      // the loaded file or sample; null on the welcome screen
    RowSelection displayedRows;              // rows the table shows, in display order
    std::uint64_t displayedRowsVersion = 0;  // bumped each time a new displayed list is installed
    RowQuery query;                          // the newest query; the rows are its result once its run is back
    std::optional<int> selectedColumnIndex;  // column the inspector profiles; marked in the header
    std::optional<ColumnStats> columnStats;  // statistics the inspector shows
    bool isLoading = false;                  // a load runs; the loading overlay shows
    // While a compressed file loads: its first rows, shown under the loading overlay until the
    // load ends (then the whole file, or the previous state again); null otherwise.
    DatasetPtr firstRows;
    std::optional<double> loadProgress;   // share of the compressed file read (0…1), when known
    bool isQuerying = false;              // a query run is pending: the rows shown are an older query's
    bool isComputingStats = false;        // the selected column's statistics are pending
    std::optional<QString> errorMessage;  // the last failure, until the user dismisses it

    // The dataset's number of data rows, 0 without a dataset.
    std::int64_t rowCount() const { return dataset ? dataset->rowCount() : 0; }
    // Whether the displayed rows are fewer (or other) than all rows.
    bool isFiltered() const { return displayedRows.size() != rowCount(); }
};
