// ContentViewState: everything the main window knows about the open file and its own chrome.
// Owned by ContentView and changed on the GUI thread only; background runs get copies.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/operations/ColumnStats.h"
#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnFilter.h"
#include <vector>

struct ContentViewState {
    DatasetPtr dataset;                       // the loaded file or sample; null on the welcome screen
    RowSelection displayedRows;               // rows the table shows, in display order
    std::uint64_t displayedRowsVersion = 0;   // bumped each time a new displayed list is installed
    QString searchQuery;                      // the search field's text
    bool useRegex = false;                    // the search text is a regular expression
    std::vector<ColumnFilter> columnFilters;  // the filter bar's chips, ANDed with the search
    std::optional<int> sortColumnIndex;       // column the rows are sorted by
    bool sortAscending = true;                // sort direction
    std::optional<int> selectedColumnIndex;   // column the inspector profiles; marked in the header
    std::optional<ColumnStats> columnStats;   // statistics the inspector shows
    bool showInspector = true;                // the inspector panel is visible
    bool isLoading = false;                   // a load runs; the loading overlay shows
    std::optional<QString> errorMessage;      // shown by the error alert while set
    bool isDropTargeted = false;              // a file drag hovers; the drop outline shows
    bool showSQLSheet = false;                // the SQL sheet is open
    bool showDiffSheet = false;               // the diff sheet is open
    bool showExportSheet = false;             // the export sheet is open
    bool showFeedbackSheet = false;           // the feedback sheet is open
    bool showMoreToolsSheet = false;          // the more-tools sheet is open
    bool isSearchFocused = false;             // the search field has keyboard focus

    // The dataset's number of data rows, 0 without a dataset.
    std::int64_t rowCount() const { return dataset ? dataset->rowCount() : 0; }
    // Whether the displayed rows are fewer (or other) than all rows.
    bool isFiltered() const { return displayedRows.size() != rowCount(); }
};
