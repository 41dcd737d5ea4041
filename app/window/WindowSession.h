// WindowSession: the window's state and its background runs, without a widget. It loads files
// and the sample, runs the row query (search, column filters and sort) and the selected column's statistics on
// its own pools (RunManager), applies the newest result of each kind and tells what changed.
// ContentView shows it and forwards the user's acts; the shell listens to `fileOpened`.
//
// Each run carries a ticket of its kind ("load", "filter", "stats"); a result older than the
// newest request of its kind is dropped, so an older run never replaces a newer result and only
// the newest load clears `isLoading`. A new dataset makes every filter and statistics run in
// flight stale. Destroying the session drops queued runs and waits for the running ones.
//
// Beside the dataset it shows, the session keeps what its load kept of the source (KeptSource:
// a file's mapping, a decompressed file's bytes when the dataset reads them as they stand,
// standard input's bytes always), so that Reopen With… starts from them instead of reading the
// file, or the pipe that cannot be read twice, again.
//
//     WindowSession session;
//     session.loadFile("/data/orders.csv");            // later: datasetChanged, rowsChanged
//     session.setSearch("customs hold", false);         // later: rowsChanged, statsChanged
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <QStringList>
#include <functional>
#include <map>
#include <string>

#include "app/window/WindowState.h"
#include "engine/formats/LoadObserver.h"
#include "engine/formats/LoadOptions.h"
#include "engine/formats/TabularEngine.h"
#include "ui/runs/RunManager.h"

class WindowSession : public QObject {
    Q_OBJECT
public:
    // The kinds of background run; each has its own generation counter and passes the RunGate
    // under its name (runKind).
    enum class Run {
        load,    // file load or sample generation, with the statistics of column 0
        filter,  // the row query and the selected column's statistics over its rows
        stats,   // statistics of a newly selected column
    };
    static QString runKind(Run run);

    explicit WindowSession(QObject* parent = nullptr);
    ~WindowSession() override;

    const WindowState& state() const { return state_; }
    // Whether no background run is in flight.
    bool isIdle() const { return runs_->isIdle(); }
    // The generation number of the newest request of `run`.
    std::uint64_t generation(Run run) const { return runs_->generation(runKind(run)); }

    // ---- The user's acts ----
    // Loads the file at `path` (in the file system's encoding, "-" for standard input) in the
    // background, with the reading choices last made for that path in this session (none for
    // standard input: each pipe is another source).
    void loadFile(const std::string& path);
    // Loads `path` again with `options` (Reopen With…, the choice of a zip member) and remembers
    // them for that path for the rest of the session. When `path` is the shown source, the load
    // starts from the bytes kept of it, unless its file has changed since it was read.
    void reopen(const std::string& path, const LoadOptions& options);
    // The path the shown dataset was read from ("-" for standard input); empty for the sample
    // and the welcome screen.
    const std::string& shownPath() const { return shownPath_; }
    // The reading choices remembered for `path`; the defaults (detect everything) when none are.
    LoadOptions readingChoices(const std::string& path) const;
    // Loads the built-in sample of `rows` rows in the background.
    void loadSample(int rows);
    // Sets the search text and mode; a change runs the query.
    void setSearch(const QString& text, bool useRegex);
    // Replaces the column filters (the filter bar's chips); a change runs the query.
    void setColumnFilters(std::vector<ColumnFilter> filters);
    // Replaces the column filters and the sort keys at once (a view restored or reset); a change
    // runs the query once.
    void setView(std::vector<ColumnFilter> filters, std::vector<SortKey> sortKeys);
    // Keeps the rows to the load's irregular rows (true) or lets every row show again (false); a
    // change runs the query. A new file starts with every row.
    void showIrregularRows(bool show);
    // Runs the current query again (Return in the search field).
    void applyQuery();
    // Sorts by `column` alone, or flips the direction when it is already the first sort key.
    void toggleSort(int column);
    // Adds `column` as the next sort key (ascending), or flips its direction when it is a key.
    void addSortKey(int column);
    // Selects `column` and computes its statistics in the background; ignores invalid columns.
    void selectColumn(int column);
    // The user has seen the error.
    void clearError();
    // Drops queued runs and waits for the running ones; nothing is applied after.
    void shutdown() { runs_->shutdown(); }

signals:
    void changed();                              // any state field changed
    void loadingChanged();                       // isLoading changed
    void firstRowsChanged();                     // firstRows was set or cleared
    void loadProgressChanged();                  // loadProgress changed
    void busyChanged();                          // isQuerying or isComputingStats changed
    void datasetChanged();                       // a new dataset with all its rows, column 0 selected, no query
    void queryChanged();                         // search text, mode or sort changed
    void rowsChanged();                          // a new list of displayed rows
    void selectedColumnChanged();                // another column is selected
    void statsChanged();                         // the selected column's statistics were replaced
    void errorOccurred(const QString& message);  // a run failed; errorMessage holds the text
    void fileOpened(const QString& format);      // a file or the sample was opened ("csv", "tsv", …)
    // The zip archive at `path` holds several table files (`members`) and its reading choices
    // name none; nothing was loaded.
    void memberChoiceNeeded(const QString& path, const QStringList& members);
    void idle();  // the last background run in flight has finished

private:
    struct LoadResult;
    struct FilterResult;

    // Starts a load whose dataset comes from `produce` (called on the worker thread with the
    // observer that brings its progress and first rows here); `path` names the file for the
    // member choice, empty for the sample.
    void startLoad(std::function<TabularEngine::KeptLoad(const LoadObserver&)> produce, const std::string& path = {});
    // Drops the first rows and the progress of a load that has ended.
    void endLoadPreview();
    void finishLoad(LoadResult result);
    void finishFilter(FilterResult result, const RunTicket& statsTicket);
    // Computes the statistics of `column` over the displayed rows in the background.
    void startStatsRun(int column);
    // Drops the hold on replaced rows on a pool thread, so a long list is freed there.
    void releaseInBackground(RowSelection rows);
    void setLoading(bool loading);
    void setBusy(bool querying, bool computingStats);
    void fail(const QString& message);

    WindowState state_;                                  // GUI thread only
    std::map<std::string, LoadOptions> readingChoices_;  // Reopen With… choices by path, for the session
    std::string shownPath_;                              // the source of state_.dataset
    KeptSourcePtr shownSource_;                          // what its load kept of it; null when nothing
    std::uint64_t queryStatsGeneration_ = 0;             // the statistics request of the newest query run
    RowQuery::Matched matched_;                          // what the last query run kept, before its sort
    RunManager* runs_ = nullptr;                         // the pools, newest requests and runs in flight; a child
};
