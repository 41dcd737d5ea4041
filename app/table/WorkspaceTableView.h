// WorkspaceTableView: the table of the workspace, a QTableView that knows the frozen columns
// lying over its left part: bringing a cell into view never scrolls a frozen column away, and
// never leaves a scrolling column under the frozen ones.
#pragma once

#include <QTableView>

class FrozenColumns;

class WorkspaceTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    void setFrozenColumns(FrozenColumns* frozen) { frozen_ = frozen; }
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    FrozenColumns* frozen_ = nullptr;  // the overlay's keeper; owned by the table
};
