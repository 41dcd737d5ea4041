// SQLQuerySheetView: the sheet that runs read-only SQL over the loaded dataset.
#pragma once

#include "ui/SheetContext.h"
#include "ui/SheetDialog.h"

class SQLQuerySheetView : public SheetDialog {
    Q_OBJECT
public:
    // The context's dataset is the table "data"; the window opens the sheet only with one.
    SQLQuerySheetView(const SheetContext& context, QWidget* parent);

private:
    DatasetPtr dataset_;  // the table "data" of every query
};
