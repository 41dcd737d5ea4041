// The export sheet's frame; the format and split options fill it.
#include "sheets/ExportSplitSheetView.h"

#include "ui/Localization.h"

ExportSplitSheetView::ExportSplitSheetView(DatasetPtr dataset, std::shared_ptr<const RowIndices> filteredIndices,
                                           QWidget* parent)
    : SheetDialog(Localization::text("export.title"), parent),
      dataset_(std::move(dataset)),
      filteredIndices_(std::move(filteredIndices)) {
    resize(520, 420);
}
