// TableRowWindow: scrolling over every displayed row when the table's model shows only a window
// of them (see RowTableModel). A scroll bar of its own, in rows, stands for the whole list and
// replaces the table's own bar while the list is longer than the window; moving either bar moves
// the other, and the model's window follows so that the rows on screen always lie well inside
// it. The current row keeps its dataset row when the window moves; Ctrl+Home and Ctrl+End reach
// the first and last of all rows. Lists that fit the window scroll with the table's own bar
// alone, as any table does.
#pragma once

#include <QObject>
#include <cstdint>

class QScrollBar;
class QTableView;
class RowTableModel;

class TableRowWindow : public QObject {
    Q_OBJECT
public:
    // `rowBar` is the bar over all rows, owned by the caller's layout; rows are `rowHeight` px.
    TableRowWindow(QTableView* table, RowTableModel* model, QScrollBar* rowBar, int rowHeight);

    // Brings the bars in line with the model's rows; call after every reset or reload.
    void rowsChanged();
    // Whether the list is longer than the model's window, so the row bar shows.
    bool isWindowed() const;
    // The bar a user drags: the row bar while windowed, else the table's own.
    QScrollBar* activeBar() const;
    // The scroll offset over all rows, in pixels (row granularity while windowed).
    std::int64_t scrollPosition() const;
    void setScrollPosition(std::int64_t pixels);
    // Scrolls displayed row `position` (of all rows) into the middle of the view and makes it
    // the current, selected row.
    void showDisplayedRow(std::int64_t position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int visibleRows() const;
    void updateRowBar();
    void followRowBar(int topRow);
    void followTable(int pixels);
    // Makes the first or last of all rows current and shows it.
    void moveCurrentToEnd(bool last);
    // Moves the model's window so that `topRow` lies in its middle, keeping the current row.
    void centreWindowOn(std::int64_t topRow);

    QTableView* table_;
    QWidget* viewport_;  // the table's viewport, whose resizes change the rows on screen
    RowTableModel* model_;
    QScrollBar* rowBar_;
    int rowHeight_;
    bool syncing_ = false;  // one bar is being set from the other
};
