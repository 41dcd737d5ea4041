// The diff sheet's frame; the comparison view fills it.
#include "sheets/CSVDiffView.h"

#include "ui/Localization.h"

CSVDiffView::CSVDiffView(DatasetPtr currentDataset, QWidget* parent)
    : SheetDialog(Localization::text("diff.title"), parent), currentDataset_(std::move(currentDataset)) {
    resize(760, 560);
}
