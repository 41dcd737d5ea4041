// The export sheet's frame; the format and split options fill it.
#include "sheets/ExportSplitSheetView.h"

#include "ui/Localization.h"

ExportSplitSheetView::ExportSplitSheetView(const SheetContext& context, QWidget* parent)
    : SheetDialog(Localization::text("export.title"), parent),
      dataset_(context.dataset),
      filteredIndices_(context.displayedRowIndices) {
    resize(520, 420);
}
