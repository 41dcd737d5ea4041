// The SQL sheet's frame; the query editor and result grid fill it.
#include "sheets/SQLQuerySheetView.h"

#include "ui/Localization.h"

SQLQuerySheetView::SQLQuerySheetView(const SheetContext& context, QWidget* parent)
    : SheetDialog(Localization::text("sql.title"), parent), dataset_(context.dataset) {
    resize(820, 600);
}
