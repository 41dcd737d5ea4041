// ContentView: the application's main window. It shows its WindowSession (the open file, its
// rows, query, selected column and statistics, and the runs that compute them): the welcome
// screen or the table with the inspector and status bar. It carries the toolbar, forwards the
// user's acts to the session, reacts to the menu notifications, accepts dropped files and
// presents the sheets and the error alert. While a query or statistics run is pending, the
// search field, the status bar and the inspector carry a busy mark. Closing the window drops
// queued runs and waits for the running ones.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <array>
#include <functional>

#include "app/window/ContentViewState.h"
#include "app/window/WindowSession.h"
#include "ui/SheetContext.h"

class AppActions;
class ColumnInspectorView;
class DropOutline;
class FileChangeOffer;
class FileViewKeeper;
struct FileView;
class FilterBar;
class LoadingOverlay;
class MainToolbar;
class QMimeData;
class RecentFiles;
class SearchGroup;
class StatusBarView;
class TableWorkspaceView;
class WelcomeView;

class ContentView : public QMainWindow {
    Q_OBJECT
public:
    // The sheets the window presents.
    enum class Sheet { sql, diff, exportRows, feedback, moreTools };

    explicit ContentView(QWidget* parent = nullptr);
    ~ContentView() override;

    // The open file, its rows and runs.
    WindowSession& session() const { return *session_; }
    const WindowState& state() const { return session_->state(); }
    // The window's own panels, sheets and focus.
    const ContentViewState& chrome() const { return chrome_; }
    // The commands of the menus and the toolbar.
    const AppActions& actions() const { return *actions_; }
    // The files this window opened last; the open panel starts in the newest one's folder.
    RecentFiles& recentFiles() const { return *recentFiles_; }
    // Whether no background run is in flight.
    bool isIdle() const { return session_->isIdle(); }

    // ---- Operations ----
    // Shows the open panel; a chosen file goes to loadFile().
    void openFilePanel();
    // Loads the file at `url` in the background.
    void loadFile(const QUrl& url);
    // Opens Reopen With… for the open file; its Reopen loads the file again with the choices.
    void openReopenWith();
    // Loads standard input ("-") in the background; the window is titled "standard input".
    void loadStandardInput();
    // Loads the built-in sample of 50,000 rows in the background.
    void loadSample50K();
    // Takes a drop: loads the first local file among the URLs. Returns whether it was accepted.
    bool handleDrop(const QMimeData* mimeData);
    // Runs the search and sort again in the background (Return in the search field).
    void applyFilterAndSort() { session_->applyQuery(); }
    // Sorts by `column`, or flips the direction when it is already the sort column.
    void toggleSort(int column) { session_->toggleSort(column); }
    // Selects `column` and computes its statistics in the background; ignores invalid columns.
    void selectColumn(int column) { session_->selectColumn(column); }
    // Replaces the column filters and recomputes the displayed rows.
    void setColumnFilters(const std::vector<ColumnFilter>& filters);
    // Adds one column filter (a chip).
    void addColumnFilter(const ColumnFilter& filter);
    // Opens the filter popover for `filter`; Apply adds it, or replaces chip `replacing`.
    void openFilterPopover(const ColumnFilter& filter, std::optional<int> replacing);
    // Returns the open file to the view it first showed in (no filters, no sort, every column in
    // file order at its first width) and forgets the view stored for it (View ▸ Reset View).
    void resetView();

    // ---- State changes made by the controls ----
    void setSearchQuery(const QString& query);
    void setUseRegex(bool useRegex);
    void setShowInspector(bool show);
    // Moves the keyboard focus into the search field, when it is shown.
    void focusSearch();
    // Sets the sheet's flag and presents it; a sheet already open stays as it is.
    void presentSheet(Sheet sheet);
    // The open dialog of `sheet`, or null.
    QDialog* sheetDialog(Sheet sheet) const;
    // What an opening sheet sees of the window: the dataset and the displayed rows.
    SheetContext sheetContext() const;
    // The open error alert, or null.
    QMessageBox* errorAlert() const { return alert_; }

signals:
    void stateChanged();       // any state field changed, or a result was applied
    void idle();               // the last background run in flight has finished
    void contentFirstShown();  // the window was shown for the first time

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The layers of the content: layout, toolbar and title; then the notification observers.
    void buildBaseContent();
    void connectToolbar();
    void chainTabOrder();
    void applyNotifications();

    // Brings the widgets in line with what the session tells.
    void connectSession();
    void setSheetFlag(Sheet sheet, bool shown);
    void showError(const QString& message);
    // Asks which of a zip archive's table files to open, then loads it.
    void chooseArchiveMember(const QString& path, const QStringList& members);
    void setDropTargeted(bool targeted);
    // The open file's view as it stands: chips, sort keys and column layout.
    FileView currentView() const;
    // Hands the current view to the keeper, which stores it for the open file.
    void noteViewChange();
    // Shows `view` for the newly opened file, leaving out what no longer fits its columns.
    void restoreView(const FileView& view);

    // Bring the widgets in line with the state.
    void updateChrome();          // title, toolbar, welcome screen or workspace
    void updatePanes();           // table, status bar and inspector
    void updateTable();           // table and status bar
    void updateInspector();       // inspector and its divider
    void updateOverlays();        // loading overlay, drop outline
    void updateBusyMarks();       // the busy marks of the search field, status bar and inspector
    void updatePatternProblem();  // the search field's mark for an invalid regular expression

    WindowSession* session_ = nullptr;  // the open file and its runs; a child
    ContentViewState chrome_;           // panels, sheets and focus; GUI thread only
    bool firstShown_ = false;           // showEvent has run once

    // Widgets, owned by the Qt parent tree.
    QWidget* content_ = nullptr;  // central widget; the overlays cover it
    WelcomeView* welcome_ = nullptr;
    QWidget* workspace_ = nullptr;  // table, inspector and status bar
    TableWorkspaceView* table_ = nullptr;
    QWidget* inspectorDivider_ = nullptr;
    ColumnInspectorView* inspector_ = nullptr;
    StatusBarView* statusBar_ = nullptr;
    FilterBar* filterBar_ = nullptr;  // the chips of the column filters, above the table
    LoadingOverlay* loadingOverlay_ = nullptr;
    DropOutline* dropOutline_ = nullptr;
    AppActions* actions_ = nullptr;       // one action per command, shared by menus and toolbar
    RecentFiles* recentFiles_ = nullptr;  // the files opened last, in the settings
    MainToolbar* toolbar_ = nullptr;
    SearchGroup* searchGroup_ = nullptr;       // the toolbar's search group
    std::array<QPointer<QDialog>, 5> sheets_;  // open sheet per Sheet value
    QPointer<QMessageBox> alert_;              // the open error alert
    QPointer<QFileDialog> openPanel_;          // the open panel while it shows
    FileChangeOffer* changeOffer_ = nullptr;   // watches the shown file, offers a reload
    FileViewKeeper* viewKeeper_ = nullptr;     // stores the open file's view in the settings
};
