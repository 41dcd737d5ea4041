// ExportSplitSheetView: the sheet that writes the displayed rows, in display order, to CSV or
// JSON Lines, whole or in chunk files.
#pragma once

#include <memory>

#include "engine/core/TabularDataset.h"
#include "ui/SheetDialog.h"

class ExportSplitSheetView : public SheetDialog {
    Q_OBJECT
public:
    // `filteredIndices` are the rows the window shows, filtered and sorted, in display order.
    ExportSplitSheetView(DatasetPtr dataset, std::shared_ptr<const RowIndices> filteredIndices, QWidget* parent);

    const std::shared_ptr<const RowIndices>& filteredIndices() const { return filteredIndices_; }

private:
    DatasetPtr dataset_;                                   // the rows' dataset
    std::shared_ptr<const RowIndices> filteredIndices_;    // the rows to write, in order
};
