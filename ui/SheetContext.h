// SheetContext: all that a sheet sees of the window that opens it: the dataset and the rows the
// window displays, as they are when the sheet opens. A sheet closes itself through QDialog
// (accept, reject or close); the window watches QDialog::finished. Sheets include nothing of
// the window.
#pragma once

#include <memory>

#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"

struct SheetContext {
    DatasetPtr dataset;                           // the window's dataset, or null
    RowSelection displayedRows = RowSelection();  // the rows the table shows, in display order
};
