// TableWorkspaceView: the virtual table of the displayed rows. The window hands it the current
// state with setState(); selection and sort requests come back as signals.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/table/ColumnLayout.h"
#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnFilter.h"
#include "engine/operations/MultiKeySorting.h"

class CellMatchHighlighter;
class ColumnChooser;
class QHeaderView;
class GoToRowDialog;
class QMenu;
class QScrollBar;
class RecordView;
class QTableView;
class RowTableModel;

class TableWorkspaceView : public QWidget {
    Q_OBJECT
public:
    explicit TableWorkspaceView(QWidget* parent = nullptr);
    ~TableWorkspaceView() override;

    // The window's state for the table. `displayedRowsVersion` changes whenever the window
    // installs a new list of displayed rows, so that a different list of equal length reloads.
    void setState(DatasetPtr dataset, RowSelection displayedRows, std::uint64_t displayedRowsVersion,
                  std::optional<int> selectedColumn, std::optional<int> sortColumn, bool sortAscending);

    // The sort keys, first key first; with more than one the headers number them.
    void setSortKeys(const std::vector<SortKey>& keys);

    // Fills `menu` with the copy actions for a right click at `viewportPosition` of the table's
    // viewport: none below the last row. The actions copy when triggered.
    void populateContextMenu(QMenu* menu, const QPoint& viewportPosition);
    // Opens that menu at `viewportPosition` (the mouse's right click, or the current cell when
    // the keyboard asks: the Menu key or Shift+F10).
    void openContextMenu(const QPoint& viewportPosition);

    // Opens the record panel on table row `row` (Space or Enter, the context menu's "Show Record").
    void openRecord(int row);
    RecordView* recordView() const;
    // Opens the Go to Row dialog (Ctrl+G); it stays open while no row was found.
    void openGoToRow();
    GoToRowDialog* goToRowDialog() const;  // the dialog once opened, or null
    // Scrolls to row `number` (1-based) of the displayed order, or of the file when `fileOrder`,
    // and selects it. A file row is found among the displayed rows in the background; the
    // answer comes as goToRowFinished.
    void goToRow(std::int64_t number, bool fileOrder);

    // Hides data column `column` (a dataset column); the last shown one stays.
    void hideColumn(int column);
    // Opens the searchable column chooser.
    void openColumnChooser();
    ColumnChooser* columnChooser() const;  // the open chooser, or null
    // Hides the columns without text in any row, found in the background; hiddenEmptyColumns
    // follows with their count.
    void hideEmptyColumns();

    // The order, hidden columns and user widths of the data columns as the header shows them.
    ColumnLayout columnLayout() const;
    // Shows the current dataset's columns as `layout` says; what does not fit the dataset (a
    // column it lacks, an order that is not one of its columns) is left at its default, and the
    // last shown column stays. Emits no columnLayoutChanged.
    void applyColumnLayout(const ColumnLayout& layout);
    // The data columns a row copy writes: the shown ones in shown order; none when that is every
    // column in file order.
    std::optional<std::vector<std::int64_t>> shownColumns() const;

    // Sizes header sections `sections` to their title and the cells in view, within the
    // column limits ("Fit Column to Contents", "Fit All Columns").
    void fitColumns(const std::vector<int>& sections);

    // The columns kept in place while the rest scroll sideways: the row numbers and the first
    // `count` shown data columns, in shown order ("Freeze Columns Up to Here" in the header's
    // menu; 0 unfreezes). The count is clamped to the columns shown, and kept when the same file
    // is opened again.
    int frozenColumnCount() const;
    void setFrozenColumnCount(int count);
    QTableView* frozenTableView() const;  // the view of the frozen columns while any are frozen, or null

    // The search and filters whose matches are tinted inside the cells: the search applies to
    // every column, "contains" and "matches" filters to their own.
    void setHighlights(const QString& search, bool useRegex, const std::vector<ColumnFilter>& filters);
    const CellMatchHighlighter& highlighter() const;

    QTableView* tableView() const;  // the table, for tests and the window's focus handling
    RowTableModel* model() const;   // the model behind the table
    // The vertical bar a user drags: the table's own, or, for a list longer than the model's
    // window, the bar over all rows beside it.
    QScrollBar* rowScrollBar() const;
    // Shows lists longer than `rows` through a window of that many rows (for tests).
    void setWindowLimitForTesting(int rows);
    int reloadCount() const;  // how often rows were reloaded (for tests)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void selectColumnRequested(int column);            // a body click on a column, or a header click
    void sortColumnRequested(int column);              // a header click
    void sortKeyAdded(int column);                     // a Shift-click on a header: the next sort key
    void filterRequested(const ColumnFilter& filter);  // "Filter to This Value", "Exclude This Value"
    void filterDialogRequested(int column);            // the header menu's "Filter…"
    // A go-to-row request ended: the row is shown, or `problem` tells why not.
    void goToRowFinished(bool found, const QString& problem);
    void hiddenEmptyColumns(int count);  // "Hide Empty Columns" hid `count` columns
    // The user moved, hid, showed or resized a column (not a new dataset or applyColumnLayout).
    void columnLayoutChanged();

private:
    // Gives a column header (the table's, the frozen columns') the clicks and the menu.
    void connectHeader(QHeaderView* header);
    void populateHeaderMenu(QMenu* menu, int section);

    struct Private;
    std::unique_ptr<Private> d;
};
