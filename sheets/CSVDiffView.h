// CSVDiffView: the sheet that compares a baseline file with a comparison file by a key column.
// It receives the window's dataset (or none) and loads its own files.
#pragma once

#include "ui/SheetContext.h"
#include "ui/SheetDialog.h"

class CSVDiffView : public SheetDialog {
    Q_OBJECT
public:
    // The context's dataset (the window's, or null) is offered as the baseline.
    CSVDiffView(const SheetContext& context, QWidget* parent);

private:
    DatasetPtr currentDataset_;  // offered as the baseline
};
