/*
 * Scrolls a table through more rows than its model shows at once. The extra row bar counts
 * displayed rows over the whole list, while the table's own bar counts pixels inside the model's
 * window. Moving either bar sets the other, and the window is re-centred when the view nears or
 * leaves its edge. The syncing_ flag keeps these updates from triggering each other. The
 * arithmetic relies on the table scrolling by pixel with rows rowHeight_ pixels high.
 */
#include "app/table/TableRowWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <limits>
#include <utility>

#include "app/table/RowTableModel.h"

// The table is the QObject parent and so deletes this object. The row height is kept at 1 or more
// because it is used as a divisor.
TableRowWindow::TableRowWindow(QTableView* table, RowTableModel* model, QScrollBar* rowBar, int rowHeight)
    : QObject(table), table_(table), viewport_(table->viewport()), model_(model), rowBar_(rowBar),
      rowHeight_(std::max(rowHeight, 1)) {
    rowBar_->setSingleStep(1);
    rowBar_->hide();
    connect(rowBar_, &QScrollBar::valueChanged, this, &TableRowWindow::followRowBar);
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TableRowWindow::followTable);
    viewport_->installEventFilter(this);
    table_->installEventFilter(this);
}

bool TableRowWindow::isWindowed() const { return model_->rows().size() > model_->rowCount(); }

// The two bars differ in unit: rowBar_ counts rows, the table's bar pixels.
QScrollBar* TableRowWindow::activeBar() const { return isWindowed() ? rowBar_ : table_->verticalScrollBar(); }

int TableRowWindow::visibleRows() const { return std::max(1, table_->viewport()->height() / rowHeight_); }

// Nothing here listens to the model, so this has to run after its rows are replaced.
void TableRowWindow::rowsChanged() {
    const bool windowed = isWindowed();
    table_->setVerticalScrollBarPolicy(windowed ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    rowBar_->setVisible(windowed);
    // The table lays its rows out later by default; the bars are set from its scroll range now.
    table_->doItemsLayout();
    updateRowBar();
}

void TableRowWindow::updateRowBar() {
    if (!isWindowed()) return;
    const int visible = visibleRows();
    // The highest top row that still fills the screen: 1,000,000 rows with 40 visible give
    // 999,960.
    const std::int64_t last = std::max<std::int64_t>(0, model_->rows().size() - visible);
    // Changing the range or value emits valueChanged, which would otherwise scroll the table
    // through followRowBar.
    syncing_ = true;
    rowBar_->setPageStep(visible);
    rowBar_->setRange(0, static_cast<int>(last));
    rowBar_->setValue(static_cast<int>(model_->windowStart() + table_->verticalScrollBar()->value() / rowHeight_));
    syncing_ = false;
}

// Pixels from the top of the whole list, in 64 bits because 100,000,000 rows of 24 pixels already
// exceed an int.
std::int64_t TableRowWindow::scrollPosition() const {
    return model_->windowStart() * rowHeight_ + table_->verticalScrollBar()->value();
}

void TableRowWindow::setScrollPosition(std::int64_t pixels) {
    if (!isWindowed()) {
        table_->verticalScrollBar()->setValue(
            static_cast<int>(std::min<std::int64_t>(pixels, std::numeric_limits<int>::max())));
        return;
    }
    // While windowed, the position is rounded down to a whole row, as the row bar has no finer
    // step.
    const auto row = static_cast<int>(std::min<std::int64_t>(pixels / rowHeight_, rowBar_->maximum()));
    if (row == rowBar_->value()) {
        followRowBar(row);  // the window may have moved under an unchanged bar
    } else {
        rowBar_->setValue(row);
    }
}

void TableRowWindow::showDisplayedRow(std::int64_t position) {
    const std::int64_t count = model_->rows().size();
    if (position < 0 || position >= count) return;
    // Places the row about mid-screen: with 40 visible rows, position 500,000 gives top row
    // 499,980.
    const std::int64_t top = std::max<std::int64_t>(0, position - visibleRows() / 2);
    setScrollPosition(top * rowHeight_);
    // Computed only after scrolling, which may have moved the window.
    const std::int64_t row = position - model_->windowStart();
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex current = table_->currentIndex();
    const QModelIndex target = model_->index(static_cast<int>(row), current.isValid() ? current.column() : 1);
    table_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(target, QAbstractItemView::EnsureVisible);
}

void TableRowWindow::followRowBar(int topRow) {
    if (syncing_ || !isWindowed()) return;
    const std::int64_t start = model_->windowStart();
    if (topRow < start || topRow + visibleRows() > start + model_->rowCount()) centreWindowOn(topRow);
    // The bar's last value shows the last row at the bottom, below a partly shown row.
    QScrollBar* tableBar = table_->verticalScrollBar();
    syncing_ = true;
    tableBar->setValue(topRow == rowBar_->maximum() ? tableBar->maximum()
                                                    : static_cast<int>((topRow - model_->windowStart()) * rowHeight_));
    syncing_ = false;
}

void TableRowWindow::followTable(int pixels) {
    if (syncing_ || !isWindowed()) return;
    // pixels is relative to the window, so windowStart() is added to get the displayed row.
    const std::int64_t localTop = pixels / rowHeight_;
    const std::int64_t topRow = model_->windowStart() + localTop;
    // Within a screen of either end of the window, and with rows beyond it: move the window.
    const int margin = visibleRows();
    const bool nearStart = localTop < margin && model_->windowStart() > 0;
    // Twice the margin, since the first screen is the one in view and the second is the reserve
    // below it.
    const bool nearEnd = localTop + 2 * margin > model_->rowCount() &&
                         model_->windowStart() + model_->rowCount() < model_->rows().size();
    syncing_ = true;
    if (nearStart || nearEnd) {
        centreWindowOn(topRow);
        // The top row keeps its place on screen, including the part of it scrolled out of view.
        // With 262,144 rows in the window from 0 and top row 262,100, the window moves to 131,028
        // and that row becomes table row 131,072.
        table_->verticalScrollBar()->setValue(
            static_cast<int>((topRow - model_->windowStart()) * rowHeight_ + pixels % rowHeight_));
    }
    rowBar_->setValue(static_cast<int>(topRow));
    syncing_ = false;
}

// Puts topRow in the middle of the window, or nearer an end where the model clamps the start.
// Callers set the table's bar afterwards, because the same pixel value now means other rows.
void TableRowWindow::centreWindowOn(std::int64_t topRow) {
    const std::int64_t before = model_->windowStart();
    const QModelIndex current = table_->currentIndex();
    // The earlier value is restored at the end, since followTable calls this with the flag already
    // set and followRowBar with it clear.
    const bool wasSyncing = std::exchange(syncing_, true);
    model_->setWindowStart(topRow - model_->rowCount() / 2);
    const std::int64_t shift = model_->windowStart() - before;
    if (shift != 0 && current.isValid()) {
        // The same displayed row sits `shift` table rows higher now, or outside the window.
        const std::int64_t row = current.row() - shift;
        QItemSelectionModel* selection = table_->selectionModel();
        if (row >= 0 && row < model_->rowCount()) {
            selection->setCurrentIndex(model_->index(static_cast<int>(row), current.column()),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            selection->clear();
        }
    }
    syncing_ = wasSyncing;
}

void TableRowWindow::moveCurrentToEnd(bool last) {
    // Moving the bar first brings the window to that end of the list, so the window's first or
    // last row below is also the list's.
    rowBar_->setValue(last ? rowBar_->maximum() : rowBar_->minimum());
    const QModelIndex current = table_->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const QModelIndex target = model_->index(last ? model_->rowCount() - 1 : 0, column);
    table_->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TableRowWindow::eventFilter(QObject* watched, QEvent* event) {
    // Compared by address only: the viewport also sends events while the table is destroyed.
    if (watched == viewport_ && event->type() == QEvent::Resize) updateRowBar();
    // Ctrl+Home and Ctrl+End go to the first and last of all rows, not of the window.
    if (watched == table_ && event->type() == QEvent::KeyPress && isWindowed()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool toStart = key->key() == Qt::Key_Home, toEnd = key->key() == Qt::Key_End;
        if ((key->modifiers() & Qt::ControlModifier) && (toStart || toEnd)) {
            moveCurrentToEnd(toEnd);
            // Consumes the key, or the table would then handle it within the window.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
