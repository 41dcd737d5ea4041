// ContentView: the application's main window. It owns the state of the open file (dataset,
// displayed rows, search, sort, selected column and its statistics), shows the welcome screen or
// the table with the inspector and status bar, carries the toolbar, reacts to the menu
// notifications, accepts dropped files and presents the sheets and the error alert.
//
// Every pass over the rows runs on the window's own pools (RunManager): the window snapshots its
// state, starts the run and swaps the finished result in on the GUI thread. Each run carries a
// generation number of its kind; a result older than the newest request of that kind is dropped,
// so an older run never replaces a newer result and only the newest load clears `isLoading`.
// Closing the window drops queued runs and waits for the running ones.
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
#include "ui/RunGenerations.h"
#include "ui/RunManager.h"
#include "ui/SheetContext.h"

class AppActions;
class ColumnInspectorView;
class DropOutline;
class FileChangeOffer;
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
    // The kinds of background run; each has its own generation counter.
    enum class BackgroundRun {
        load,    // file load or sample generation, with the list of all rows
        filter,  // filter, sort and the selected column's statistics
        stats,   // statistics of a newly selected column
    };
    // The sheets the window presents.
    enum class Sheet { sql, diff, exportRows, feedback, moreTools };

    explicit ContentView(QWidget* parent = nullptr);
    ~ContentView() override;

    const ContentViewState& state() const { return state_; }
    // The commands of the menus and the toolbar.
    const AppActions& actions() const { return *actions_; }
    // The files this window opened last; the open panel starts in the newest one's folder.
    RecentFiles& recentFiles() const { return *recentFiles_; }
    // Whether no background run is in flight.
    bool isIdle() const { return runs_->isIdle(); }

    // ---- Operations ----
    // Shows the open panel; a chosen file goes to loadFile().
    void openFilePanel();
    // Loads the file at `url` in the background.
    void loadFile(const QUrl& url);
    // Loads the built-in sample of 50,000 rows in the background.
    void loadSample50K();
    // Takes a drop: loads the first local file among the URLs. Returns whether it was accepted.
    bool handleDrop(const QMimeData* mimeData);
    // Recomputes the displayed rows and the selected column's statistics in the background.
    void applyFilterAndSort();
    // Sorts by `column`, or flips the direction when it is already the sort column.
    void toggleSort(int column);
    // Selects `column` and computes its statistics in the background; ignores invalid columns.
    void selectColumn(int column);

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

    // The generation number of the newest request of `kind`.
    std::uint64_t generation(BackgroundRun kind) const;
    // For tests: called on the worker thread at the start of every background run, with the
    // run's kind and generation number.
    using BackgroundGate = std::function<void(BackgroundRun, std::uint64_t generation)>;
    void setBackgroundGateForTesting(BackgroundGate gate) { gate_ = std::move(gate); }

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
    struct LoadResult;
    struct FilterResult;

    // The layers of the content: layout, toolbar and title; then the notification observers.
    void buildBaseContent();
    void connectToolbar();
    void chainTabOrder();
    void applyNotifications();

    // Starts a load whose dataset comes from `produce` (called on the worker thread); a loaded
    // `sourcePath` goes to the recent files.
    void startLoad(std::function<DatasetPtr()> produce, const QString& sourcePath = {});
    void finishLoad(LoadResult result);
    void finishFilter(FilterResult result, std::uint64_t statsGeneration);
    // Drops the window's hold on replaced rows on a pool thread, so a long list is freed there.
    void releaseInBackground(RowSelection rows);
    // Computes the statistics of `column` over the displayed rows in the background.
    void startStatsRun(int column);
    // Runs `work` on the thread pool and `apply` with its result on the GUI thread.
    template <typename Work, typename Apply>
    void runInBackground(BackgroundRun kind, std::uint64_t generation, Work work, Apply apply);

    void setSheetFlag(Sheet sheet, bool shown);
    void showError(const QString& message);
    // A run threw: show the error; a failed load ends the loading state.
    void showRunFailure(const QString& lane, const QString& message);
    void setDropTargeted(bool targeted);

    // Bring the widgets in line with the state.
    void updateChrome();          // title, toolbar, welcome screen or workspace
    void updatePanes();           // table, status bar and inspector
    void updateTable();           // table and status bar
    void updateInspector();       // inspector and its divider
    void updateOverlays();        // loading overlay, drop outline
    void updatePatternProblem();  // the search field's mark for an invalid regular expression

    ContentViewState state_;  // the window's state; GUI thread only

    std::shared_ptr<RunGenerations> generations_ =
        std::make_shared<RunGenerations>();  // newest request per kind, shared with the runs
    RunManager* runs_ = nullptr;             // the window's pools and runs in flight; a child
    bool firstShown_ = false;                // showEvent has run once
    BackgroundGate gate_;                    // test hook, see setBackgroundGateForTesting

    // Widgets, owned by the Qt parent tree.
    QWidget* content_ = nullptr;  // central widget; the overlays cover it
    WelcomeView* welcome_ = nullptr;
    QWidget* workspace_ = nullptr;  // table, inspector and status bar
    TableWorkspaceView* table_ = nullptr;
    QWidget* inspectorDivider_ = nullptr;
    ColumnInspectorView* inspector_ = nullptr;
    StatusBarView* statusBar_ = nullptr;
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
};
