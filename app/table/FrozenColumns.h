// FrozenColumns: keeps the row-number column and the first few shown data columns of the table
// in place while the others scroll sideways. A second table view over the same model, selection
// model and delegate lies over the left part of the table and shows only those columns; its
// vertical scrolling, column widths, order and hiding, sort marks and selection follow the table
// and the other way round. The count is of shown data columns, in shown order: moving or hiding
// columns changes which columns are frozen, never how many, unless fewer are shown.
//
// The overlay exists only while something is frozen, so an unfrozen table pays nothing.
#pragma once

#include <QObject>
#include <QPointer>

class QFrame;
class QHeaderView;
class QTableView;

class FrozenColumns : public QObject {
    Q_OBJECT
public:
    // Freezes columns of `table`, whose rows are `rowHeight` px; a child of the table.
    FrozenColumns(QTableView* table, int rowHeight);

    // The frozen data columns (0: nothing frozen).
    int count() const { return count_; }
    // Freezes the first `count` shown data columns (clamped to those shown) and the row numbers.
    void setCount(int count);
    // The number of shown data columns up to and including header section `logicalIndex`.
    int shownColumnsThrough(int logicalIndex) const;
    // Applies the table's column order, hiding, widths and sort marks again; call after the
    // columns were rebuilt.
    void refresh();

    // The overlay while columns are frozen, else null.
    QTableView* view() const { return overlay_; }
    // The overlay's width over the table's viewport, 0 when nothing is frozen.
    int width() const { return overlay_ ? width_ : 0; }
    // Whether header section `logicalIndex` shows in the overlay.
    bool isFrozen(int logicalIndex) const;

signals:
    // A new overlay was made; its header and viewport want the table's mouse handling.
    void overlayCreated(QTableView* overlay);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createOverlay();
    void destroyOverlay();
    void placeOverlay();
    void followTableScroll();
    void followOverlayResize(int logicalIndex, int newSize);

    QTableView* table_;
    int rowHeight_;
    int count_ = 0;                 // frozen data columns, as asked and clamped
    int width_ = 0;                 // the frozen sections' widths together
    QPointer<QTableView> overlay_;  // the frozen columns' view while any are frozen
    QPointer<QFrame> divider_;      // the line between frozen and scrolling columns
    bool syncing_ = false;          // one side is being set from the other
};
