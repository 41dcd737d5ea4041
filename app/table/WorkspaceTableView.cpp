// Scrolling to a cell beside the frozen columns.
#include "app/table/WorkspaceTableView.h"

#include <QScrollBar>

#include "app/table/FrozenColumns.h"

void WorkspaceTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!frozen_ || frozen_->width() == 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* sideways = horizontalScrollBar();
    const int before = sideways->value();
    QTableView::scrollTo(index, hint);
    // A frozen cell is always in view: only the rows scroll for it.
    if (frozen_->isFrozen(index.column())) {
        sideways->setValue(before);
        return;
    }
    // A scrolling cell must come out from under the frozen columns.
    const int left = visualRect(index).left();
    if (left < frozen_->width()) sideways->setValue(sideways->value() - (frozen_->width() - left));
}
