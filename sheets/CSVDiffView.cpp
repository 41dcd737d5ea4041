// The diff sheet's frame; the comparison view fills it.
#include "sheets/CSVDiffView.h"

#include "ui/Localization.h"

CSVDiffView::CSVDiffView(const SheetContext& context, QWidget* parent)
    : SheetDialog(Localization::text("diff.title"), parent), currentDataset_(context.dataset) {
    resize(760, 560);
}
