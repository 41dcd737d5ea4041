// SQLQuerySheetView: the sheet that runs read-only SQL over the loaded dataset.
#pragma once

#include "engine/core/TabularDataset.h"
#include "ui/SheetDialog.h"

class SQLQuerySheetView : public SheetDialog {
    Q_OBJECT
public:
    // `dataset` is the window's loaded dataset; the window opens the sheet only with one.
    SQLQuerySheetView(DatasetPtr dataset, QWidget* parent);

private:
    DatasetPtr dataset_;  // the table "data" of every query
};
