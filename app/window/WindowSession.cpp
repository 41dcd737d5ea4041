// The window's runs: loads, row queries and statistics, each applied only while it is the
// newest of its kind.
#include "app/window/WindowSession.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/input/Decompression.h"
#include "engine/operations/ColumnStatistics.h"

// What a load hands back: a dataset with all its rows, or an error.
struct WindowSession::LoadResult {
    DatasetPtr dataset;                // null on failure
    KeptSourcePtr source;              // what the load kept of its source
    RowSelection allRows;              // 0 … rowCount − 1, as a range
    std::optional<ColumnStats> stats;  // column 0 over all rows, when there is a column
    QString error;                     // the failure's text
    QStringList members;               // a zip archive's table files, when one must be chosen
    std::string path;                  // the file loaded; empty for the sample
};

// What a filter run hands back: the displayed rows and, when a column was selected, its statistics.
struct WindowSession::FilterResult {
    RowSelection rows;                 // the query's rows in display order
    RowQuery::Matched matched;         // those rows before the sort, for the next query to narrow
    std::optional<ColumnStats> stats;  // the selected column over rows
};

namespace {
// The lane of each kind of run (named as the kind): a load never waits behind a slow search.
const QString releaseLane = QStringLiteral("release");  // frees replaced row lists

// What each kind of run does, for the text of its failure.
QString taskName(WindowSession::Run run) {
    switch (run) {
        case WindowSession::Run::load: return QStringLiteral("load the file");
        case WindowSession::Run::filter: return QStringLiteral("filter and sort the rows");
        case WindowSession::Run::stats: return QStringLiteral("compute the column statistics");
    }
    return QStringLiteral("finish the operation");
}
}  // namespace

QString WindowSession::runKind(Run run) {
    switch (run) {
        case Run::load: return QStringLiteral("load");
        case Run::filter: return QStringLiteral("filter");
        case Run::stats: return QStringLiteral("stats");
    }
    return QStringLiteral("filter");
}

WindowSession::WindowSession(QObject* parent) : QObject(parent) {
    runs_ = new RunManager(
        this, {{runKind(Run::load), 2}, {runKind(Run::filter), 4}, {runKind(Run::stats), 2}, {releaseLane, 1}});
    connect(runs_, &RunManager::idle, this, &WindowSession::idle);
    // Only the newest run of a kind reports a failure, so it ends that kind's pending state.
    connect(runs_, &RunManager::failed, this, [this](const QString& lane, const QString& message) {
        if (lane == runKind(Run::load)) {
            endLoadPreview();
            setLoading(false);
        }
        if (lane == runKind(Run::filter)) {
            // The query's statistics failed with it, unless a select has asked for newer ones.
            const bool newerStats = runs_->generation(runKind(Run::stats)) != queryStatsGeneration_;
            setBusy(false, newerStats && state_.isComputingStats);
        }
        if (lane == runKind(Run::stats)) setBusy(state_.isQuerying, false);
        fail(message);
    });
}

WindowSession::~WindowSession() { runs_->shutdown(); }

// ---- Loads ----

void WindowSession::loadFile(const std::string& path) {
    if (path == "-") readingChoices_.erase(path);  // a new pipe: the last one's choices are not its
    startLoad(
        [path, options = readingChoices(path)](const LoadObserver& observer) {
            return TabularEngine::loadFileKeepingSource(path, options, observer);
        },
        path);
}

void WindowSession::reopen(const std::string& path, const LoadOptions& options) {
    readingChoices_[path] = options;
    KeptSourcePtr earlier = path == shownPath_ ? shownSource_ : nullptr;
    startLoad(
        [path, options, earlier = std::move(earlier)](const LoadObserver& observer) {
            return TabularEngine::loadFileKeepingSource(path, options, observer, earlier);
        },
        path);
}

LoadOptions WindowSession::readingChoices(const std::string& path) const {
    const auto found = readingChoices_.find(path);
    return found != readingChoices_.end() ? found->second : LoadOptions{};
}

void WindowSession::loadSample(int rows) {
    startLoad([rows](const LoadObserver&) {
        return TabularEngine::KeptLoad{SampleDatasetGenerator::generateLogisticsDataset(rows), nullptr};
    });
}

void WindowSession::startLoad(std::function<TabularEngine::KeptLoad(const LoadObserver&)> produce,
                              const std::string& path) {
    endLoadPreview();  // an older load's first rows are not this file's
    setLoading(true);
    const RunTicket ticket = runs_->request(runKind(Run::load));
    // The observer's calls come on the worker thread; they are handed here, and applied only
    // while this load is the newest and still running.
    LoadObserver observer;
    observer.progress = [this, ticket](std::uint64_t read, std::uint64_t total) {
        if (total == 0) return;
        const double share = std::min(1.0, static_cast<double>(read) / static_cast<double>(total));
        QMetaObject::invokeMethod(
            this,
            [this, ticket, share] {
                if (!ticket.isCurrent() || !state_.isLoading) return;
                state_.loadProgress = share;
                emit loadProgressChanged();
            },
            Qt::QueuedConnection);
    };
    observer.firstRows = [this, ticket](DatasetPtr rows) {
        QMetaObject::invokeMethod(
            this,
            [this, ticket, rows = std::move(rows)]() mutable {
                if (!ticket.isCurrent() || !state_.isLoading) return;
                state_.firstRows = std::move(rows);
                emit firstRowsChanged();
            },
            Qt::QueuedConnection);
    };
    // Only the newest load clears isLoading: an older one is dropped by its ticket.
    runs_->start(
        runKind(Run::load), taskName(Run::load), ticket,
        [produce = std::move(produce), observer = std::move(observer), path] {
            LoadResult result;
            result.path = path;
            try {
                TabularEngine::KeptLoad loaded = produce(observer);
                DatasetPtr dataset = std::move(loaded.dataset);
                if (!dataset) throw std::runtime_error("Unable to load the file.");
                result.source = std::move(loaded.source);
                // Column 0 is profiled in the same run, so the inspector is filled when the
                // table first shows the new file.
                if (dataset->columnCount() > 0) result.stats = computeColumnStats(*dataset, 0);
                dataset->checkFileUnchanged();  // a mapped file cut short under the profile
                result.allRows = RowSelection::allRows(dataset->rowCount());
                result.dataset = std::move(dataset);
            } catch (const ArchiveMemberChoice& choice) {
                for (const std::string& member : choice.members) result.members << QString::fromStdString(member);
            } catch (...) {
                result.error = RunManager::failureText(std::current_exception(), taskName(Run::load));
            }
            return result;
        },
        [this](LoadResult result) { finishLoad(std::move(result)); });
}

void WindowSession::endLoadPreview() {
    if (state_.loadProgress) {
        state_.loadProgress.reset();
        emit loadProgressChanged();
    }
    if (state_.firstRows) {
        state_.firstRows.reset();
        emit firstRowsChanged();
    }
}

void WindowSession::finishLoad(LoadResult result) {
    endLoadPreview();
    if (!result.dataset) {
        setLoading(false);
        if (!result.members.isEmpty()) {
            emit memberChoiceNeeded(QFile::decodeName(result.path.c_str()), result.members);
        } else {
            fail(result.error);
        }
        return;
    }
    const bool hadSearch = !state_.query.search.isEmpty();
    state_.dataset = std::move(result.dataset);
    shownPath_ = std::move(result.path);
    shownSource_ = std::move(result.source);
    RowSelection previousRows = std::exchange(state_.displayedRows, std::move(result.allRows));
    RowQuery::Matched previousMatched = std::exchange(matched_, {});  // rows of the previous dataset
    ++state_.displayedRowsVersion;
    state_.query.search.clear();
    state_.query.columnFilters.clear();  // a new file starts without chips
    state_.query.rowList.reset();
    state_.query.sortKeys.clear();
    state_.selectedColumnIndex = state_.dataset->columnCount() > 0 ? std::optional<int>(0) : std::nullopt;
    state_.columnStats = std::move(result.stats);
    state_.isLoading = false;
    // Runs started for the previous dataset must not land on this one.
    runs_->supersede(runKind(Run::filter));
    runs_->supersede(runKind(Run::stats));
    setBusy(false, false);
    emit fileOpened(QString::fromUtf8(textValue(state_.dataset->format)));
    emit datasetChanged();
    emit loadingChanged();
    emit changed();
    releaseInBackground(std::move(previousRows));
    releaseInBackground(RowSelection(std::move(previousMatched.rows)));
    // Emptying the search field is an edit of it, which runs the query once more.
    if (hadSearch) applyQuery();
}

void WindowSession::setBusy(bool querying, bool computingStats) {
    if (state_.isQuerying == querying && state_.isComputingStats == computingStats) return;
    state_.isQuerying = querying;
    state_.isComputingStats = computingStats;
    emit busyChanged();
    emit changed();
}

void WindowSession::setLoading(bool loading) {
    if (state_.isLoading == loading) return;
    state_.isLoading = loading;
    emit loadingChanged();
    emit changed();
}

// ---- Row queries ----

void WindowSession::setSearch(const QString& text, bool useRegex) {
    if (text == state_.query.search && useRegex == state_.query.useRegex) return;
    state_.query.search = text;
    state_.query.useRegex = useRegex;
    emit queryChanged();
    emit changed();
    applyQuery();
}

void WindowSession::setColumnFilters(std::vector<ColumnFilter> filters) {
    if (filters == state_.query.columnFilters) return;
    state_.query.columnFilters = std::move(filters);
    emit queryChanged();
    emit changed();
    applyQuery();
}

void WindowSession::setView(std::vector<ColumnFilter> filters, std::vector<SortKey> sortKeys) {
    if (filters == state_.query.columnFilters && sortKeys == state_.query.sortKeys) return;
    state_.query.columnFilters = std::move(filters);
    state_.query.sortKeys = std::move(sortKeys);
    emit queryChanged();
    emit changed();
    applyQuery();
}

void WindowSession::showIrregularRows(bool show) {
    if (!state_.dataset) return;
    auto rows = show ? state_.dataset->loadFacts.irregularRows : nullptr;
    if (rows == state_.query.rowList) return;
    state_.query.rowList = std::move(rows);
    emit queryChanged();
    emit changed();
    applyQuery();
}

void WindowSession::toggleSort(int column) {
    std::vector<SortKey>& keys = state_.query.sortKeys;
    const bool ascending = keys.empty() || keys.front().column != column || !keys.front().ascending;
    keys = {SortKey{column, ascending}};
    emit queryChanged();
    emit changed();
    applyQuery();
}

void WindowSession::addSortKey(int column) {
    std::vector<SortKey>& keys = state_.query.sortKeys;
    const auto key = std::find_if(keys.begin(), keys.end(), [column](const SortKey& k) { return k.column == column; });
    if (key != keys.end())
        key->ascending = !key->ascending;
    else
        keys.push_back(SortKey{column, true});
    emit queryChanged();
    emit changed();
    applyQuery();
}

void WindowSession::applyQuery() {
    if (!state_.dataset) return;
    const RunTicket ticket = runs_->request(runKind(Run::filter));
    // This run's statistics supersede any select still in flight.
    const RunTicket statsTicket = runs_->request(runKind(Run::stats));
    queryStatsGeneration_ = statsTicket.generation();
    // Pending from now until the newest query's rows are back: the window says so at once.
    setBusy(true, state_.selectedColumnIndex.has_value());
    runs_->start(
        runKind(Run::filter), taskName(Run::filter), ticket,
        [ticket, statsTicket, dataset = state_.dataset, query = state_.query, earlier = matched_,
         column = state_.selectedColumnIndex] {
            FilterResult result;
            result.rows = query.run(*dataset, ticket, earlier, &result.matched);
            if (!ticket.isCurrent()) return result;  // dropped unseen
            if (column && statsTicket.isCurrent())
                result.stats = computeColumnStats(*dataset, *column, result.rows.indices());
            // A mapped file cut short under this run read zeros: report it instead of showing them.
            dataset->checkFileUnchanged();
            return result;
        },
        [this, statsTicket](FilterResult result) { finishFilter(std::move(result), statsTicket); });
}

void WindowSession::finishFilter(FilterResult result, const RunTicket& statsTicket) {
    RowSelection previousRows = std::exchange(state_.displayedRows, std::move(result.rows));
    RowQuery::Matched previousMatched = std::exchange(matched_, std::move(result.matched));
    ++state_.displayedRowsVersion;
    const bool statsCurrent = statsTicket.isCurrent();
    // A select made meanwhile keeps the statistics pending: they are computed again below.
    setBusy(false, !statsCurrent && state_.selectedColumnIndex.has_value());
    emit rowsChanged();
    emit changed();
    releaseInBackground(std::move(previousRows));
    releaseInBackground(RowSelection(std::move(previousMatched.rows)));
    if (statsCurrent) {
        if (result.stats) {
            state_.columnStats = std::move(result.stats);
            // Told in an event of its own, so the table's reload and the inspector's layout
            // never add up to one long stall of the GUI thread.
            QMetaObject::invokeMethod(this, &WindowSession::statsChanged, Qt::QueuedConnection);
        }
    } else if (state_.selectedColumnIndex) {
        // A column was selected while this run was in flight; its statistics were computed over
        // the previous rows, so compute them again over the rows just installed.
        startStatsRun(*state_.selectedColumnIndex);
    }
}

// ---- Column statistics ----

void WindowSession::selectColumn(int column) {
    if (!state_.dataset || column < 0 || column >= state_.dataset->columnCount()) return;
    state_.selectedColumnIndex = column;
    emit selectedColumnChanged();
    emit changed();
    startStatsRun(column);
}

void WindowSession::startStatsRun(int column) {
    setBusy(state_.isQuerying, true);
    runs_->start(
        runKind(Run::stats), taskName(Run::stats), runs_->request(runKind(Run::stats)),
        [dataset = state_.dataset, rows = state_.displayedRows, column] {
            ColumnStats stats = computeColumnStats(*dataset, column, rows.indices());
            dataset->checkFileUnchanged();
            return stats;
        },
        [this](ColumnStats stats) {
            state_.columnStats = std::move(stats);
            setBusy(state_.isQuerying, false);
            emit statsChanged();
            emit changed();
        });
}

// ---- Errors and memory ----

void WindowSession::fail(const QString& message) {
    state_.errorMessage = message;
    emit errorOccurred(message);
    emit changed();
}

void WindowSession::clearError() {
    if (!state_.errorMessage) return;
    state_.errorMessage.reset();
    emit changed();
}

void WindowSession::releaseInBackground(RowSelection rows) {
    // The list may be the last reference to tens of megabytes, whose return to the system would
    // stall the GUI thread for milliseconds; a range owns nothing.
    if (rows.isAllRows() || rows.empty()) return;
    runs_->start(
        releaseLane, QStringLiteral("release the previous rows"),
        [rows = std::move(rows)]() mutable {
            rows = RowSelection();
            return true;
        },
        [](bool) {});
}
