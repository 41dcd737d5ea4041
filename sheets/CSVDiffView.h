// CSVDiffView: the sheet that compares a baseline file with a comparison file by a key column.
// It receives the window's dataset (or none) and loads its own files.
#pragma once

#include "engine/core/TabularDataset.h"
#include "ui/SheetDialog.h"

class CSVDiffView : public SheetDialog {
    Q_OBJECT
public:
    // `currentDataset` is the window's dataset when the sheet opens, or null.
    CSVDiffView(DatasetPtr currentDataset, QWidget* parent);

private:
    DatasetPtr currentDataset_;  // offered as the baseline
};
