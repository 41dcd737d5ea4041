// ExportSplitSheetView: the sheet that writes the displayed rows, in display order, to CSV or
// JSON Lines, whole or in chunk files.
#pragma once

#include <memory>

#include "ui/SheetContext.h"
#include "ui/SheetDialog.h"

class ExportSplitSheetView : public SheetDialog {
    Q_OBJECT
public:
    // The context's displayed rows, filtered and sorted, are the rows to write, in that order.
    ExportSplitSheetView(const SheetContext& context, QWidget* parent);

    const std::shared_ptr<const RowIndices>& filteredIndices() const { return filteredIndices_; }

private:
    DatasetPtr dataset_;                                   // the rows' dataset
    std::shared_ptr<const RowIndices> filteredIndices_;    // the rows to write, in order
};
