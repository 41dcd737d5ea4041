// The main window: layout, state changes, background runs with generation numbers, drops,
// sheets, the error alert and the notification reactions.
#include "app/window/ContentView.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <QScreen>
#include <QTreeView>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QComboBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "app/inspector/ColumnInspectorView.h"
#include "app/window/AppActions.h"
#include "app/window/DropOutline.h"
#include "app/window/FileChangeOffer.h"
#include "app/window/LoadingOverlay.h"
#include "ui/Divider.h"
#include "ui/Localization.h"
#include "app/window/MainToolbar.h"
#include "ui/NotificationCenter.h"
#include "app/window/RecentFiles.h"
#include "app/window/RegexProblem.h"
#include "app/window/SearchGroup.h"
#include "app/window/StatusBarView.h"
#include "app/table/TableWorkspaceView.h"
#include "app/window/WelcomeView.h"
#include "engine/formats/SampleDatasetGenerator.h"
#include "engine/formats/TabularEngine.h"
#include "services/AnonymousTelemetry.h"
#include "services/FeedbackView.h"
#include "services/MoreToolsView.h"
#include "sheets/diff/CSVDiffView.h"
#include "sheets/export/ExportSplitSheetView.h"
#include "sheets/sql/SQLQuerySheetView.h"
#include "engine/operations/ColumnStatistics.h"
#include "engine/operations/RowFiltering.h"
#include "engine/operations/RowSorting.h"

// What a load hands back: a dataset with all its rows, or an error.
struct ContentView::LoadResult {
    DatasetPtr dataset;                // null on failure
    RowSelection allRows;              // 0 … rowCount − 1, as a range
    std::optional<ColumnStats> stats;  // column 0 over all rows, when there is a column
    QString error;                     // the failure's text
};

// What a filter run hands back: the displayed rows and, when a column was selected, its statistics.
struct ContentView::FilterResult {
    RowSelection rows;                 // filtered, then sorted when a sort column was set
    std::optional<ColumnStats> stats;  // the snapshot's selected column over rows
    bool complete = false;             // false when a newer request made the run stop early
};

namespace {
// The first local file among the drag's URLs, or an empty URL.
QUrl firstFileURL(const QMimeData* mimeData) {
    if (!mimeData || !mimeData->hasUrls()) return {};
    for (const QUrl& url : mimeData->urls()) {
        if (url.isLocalFile()) return url;
    }
    return {};
}

// Opens Qt's file dialog in its detail view at a size where the name, size, type and date
// columns all show whole, within the screen it opens on.
void showColumnsWhole(QFileDialog* panel) {
    panel->setViewMode(QFileDialog::Detail);
    QSize size(980, 600);
    if (const QScreen* screen = panel->screen()) size = size.boundedTo(screen->availableSize() * 0.9);
    panel->resize(size);
    if (auto* details = panel->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

// The pool lane of each kind of run: a load never waits behind a slow search.
QString laneName(ContentView::BackgroundRun kind) {
    switch (kind) {
        case ContentView::BackgroundRun::load: return QStringLiteral("load");
        case ContentView::BackgroundRun::filter: return QStringLiteral("filter");
        case ContentView::BackgroundRun::stats: return QStringLiteral("stats");
    }
    return QStringLiteral("filter");
}

// What each kind of run does, for the text of its failure.
QString taskName(ContentView::BackgroundRun kind) {
    switch (kind) {
        case ContentView::BackgroundRun::load: return QStringLiteral("load the file");
        case ContentView::BackgroundRun::filter: return QStringLiteral("filter and sort the rows");
        case ContentView::BackgroundRun::stats: return QStringLiteral("compute the column statistics");
    }
    return QStringLiteral("finish the operation");
}

// The lane that frees replaced row lists.
const QString releaseLane = QStringLiteral("release");

// The path the loader receives for `url`, in the file system's encoding.
std::string loaderPath(const QUrl& url) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return QFile::encodeName(path).toStdString();
}
}  // namespace

ContentView::ContentView(QWidget* parent) : QMainWindow(parent) {
    runs_ = new RunManager(this, {{laneName(BackgroundRun::load), 2},
                                  {laneName(BackgroundRun::filter), 4},
                                  {laneName(BackgroundRun::stats), 2},
                                  {releaseLane, 1}});
    connect(runs_, &RunManager::idle, this, &ContentView::idle);
    connect(runs_, &RunManager::failed, this, &ContentView::showRunFailure);
    // The sheets and the alert have no layer built ahead of time: presentSheet() and showError()
    // create them when their flag is set, and their dismissal clears the flag.
    buildBaseContent();
    applyNotifications();
    changeOffer_ = new FileChangeOffer(this);
    connect(changeOffer_, &FileChangeOffer::reloadRequested, this,
            [this](const QString& path) { loadFile(QUrl::fromLocalFile(path)); });
    updateChrome();
    updatePanes();
    updateOverlays();
}

ContentView::~ContentView() {
    // The members die before the widgets that QWidget's destructor deletes, and those widgets
    // still emit while they go (the search field loses focus): cut every connection from them
    // to this window first. Then stop the runs, so no result arrives for a window that is gone.
    for (QObject* child : findChildren<QObject*>()) {
        if (child != runs_) disconnect(child, nullptr, this, nullptr);
    }
    runs_->shutdown();
}

// ---- Layers ----

void ContentView::buildBaseContent() {
    setMinimumSize(980, 620);
    setAcceptDrops(true);
    setUnifiedTitleAndToolBarOnMac(true);

    actions_ = new AppActions(this);
    recentFiles_ = new RecentFiles(this);
    // The window holds every action, so each shortcut works whether or not a menu shows it.
    for (QAction* action : actions_->all()) addAction(action);
    toolbar_ = new MainToolbar(*actions_, this);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    searchGroup_ = toolbar_->searchGroup();
    connectToolbar();

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    welcome_ = new WelcomeView(content_);
    connect(welcome_, &WelcomeView::openFileRequested, this, &ContentView::openFilePanel);
    connect(welcome_, &WelcomeView::loadSampleRequested, this, &ContentView::loadSample50K);
    connect(welcome_, &WelcomeView::moreToolsRequested, this, [this] { presentSheet(Sheet::moreTools); });
    stack->addWidget(welcome_);

    workspace_ = new QWidget(content_);
    auto* workspaceColumn = new QVBoxLayout(workspace_);
    workspaceColumn->setContentsMargins(0, 0, 0, 0);
    workspaceColumn->setSpacing(0);
    auto* panes = new QHBoxLayout();
    panes->setSpacing(0);
    table_ = new TableWorkspaceView(workspace_);
    inspectorDivider_ = Divider::make(Qt::Vertical, workspace_);
    inspector_ = new ColumnInspectorView(workspace_);
    panes->addWidget(table_, 1);
    panes->addWidget(inspectorDivider_);
    panes->addWidget(inspector_);
    workspaceColumn->addLayout(panes, 1);
    workspaceColumn->addWidget(Divider::make(Qt::Horizontal, workspace_));
    statusBar_ = new StatusBarView(workspace_);
    workspaceColumn->addWidget(statusBar_);
    stack->addWidget(workspace_);
    connect(table_, &TableWorkspaceView::selectColumnRequested, this, &ContentView::selectColumn);
    connect(table_, &TableWorkspaceView::sortColumnRequested, this, &ContentView::toggleSort);
    connect(inspector_, &ColumnInspectorView::selectColumnRequested, this, &ContentView::selectColumn);

    loadingOverlay_ = new LoadingOverlay(content_);
    dropOutline_ = new DropOutline(content_);
    dropOutline_->setFrameTarget(table_->tableView()->viewport());  // the rows, below the headers
    setCentralWidget(content_);
    chainTabOrder();
}

void ContentView::chainTabOrder() {
    // Tab walks the window as it reads: the toolbar's buttons, the search, the table, then the
    // inspector's column picker.
    QList<QWidget*> chain = toolbar_->buttons();
    chain << searchGroup_->field() << searchGroup_->regexToggle() << table_->tableView() << inspector_->picker();
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void ContentView::connectToolbar() {
    // The toolbar's buttons post their commands' notifications, like the menus (applyNotifications).
    connect(searchGroup_, &SearchGroup::queryEdited, this, &ContentView::setSearchQuery);
    connect(searchGroup_, &SearchGroup::returnPressed, this, &ContentView::applyFilterAndSort);
    connect(searchGroup_, &SearchGroup::regexToggled, this, &ContentView::setUseRegex);
    connect(searchGroup_, &SearchGroup::focusChanged, this, [this](bool focused) {
        state_.isSearchFocused = focused;
        emit stateChanged();
    });
}

void ContentView::applyNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.observe(NotificationCenter::openFile, this, [this](const QVariant&) { openFilePanel(); });
    center.observe(NotificationCenter::loadSample, this, [this](const QVariant&) { loadSample50K(); });
    center.observe(NotificationCenter::focusSearch, this, [this](const QVariant&) { focusSearch(); });
    center.observe(NotificationCenter::toggleInspector, this,
                   [this](const QVariant&) { setShowInspector(!state_.showInspector); });
    center.observe(NotificationCenter::openSQL, this, [this](const QVariant&) {
        if (state_.dataset) presentSheet(Sheet::sql);
    });
    center.observe(NotificationCenter::openDiff, this, [this](const QVariant&) { presentSheet(Sheet::diff); });
    center.observe(NotificationCenter::openExport, this, [this](const QVariant&) {
        if (state_.dataset) presentSheet(Sheet::exportRows);
    });
    center.observe(NotificationCenter::openURL, this, [this](const QVariant& object) {
        if (object.metaType() == QMetaType::fromType<QUrl>()) loadFile(object.toUrl());
    });
    center.observe(NotificationCenter::openFeedback, this, [this](const QVariant&) { presentSheet(Sheet::feedback); });
    center.observe(NotificationCenter::openMoreTools, this,
                   [this](const QVariant&) { presentSheet(Sheet::moreTools); });
}

// ---- Opening files ----

void ContentView::openFilePanel() {
    if (openPanel_) {  // a second request brings the open panel forward
        openPanel_->raise();
        openPanel_->activateWindow();
        return;
    }
    auto* panel = new QFileDialog(this);
    openPanel_ = panel;
    panel->setObjectName(QStringLiteral("openPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog behaves the same on every desktop and can be driven by tests and tools.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setDirectory(recentFiles_->startFolder());
    showColumnsWhole(panel);
    panel->setNameFilters({QStringLiteral("Tabular files (*.csv *.tsv *.tab *.json *.txt *.text *.jsonl *.ndjson)"),
                           QStringLiteral("Comma-separated text (*.csv)"),
                           QStringLiteral("Tab-separated text (*.tsv *.tab)"), QStringLiteral("JSON (*.json)"),
                           QStringLiteral("Plain text (*.txt *.text)"), QStringLiteral("JSON Lines (*.jsonl)"),
                           QStringLiteral("NDJSON (*.ndjson)"), QStringLiteral("All files (*)")});
    // Qt's own dialog reports the choice through fileSelected only (urlsSelected comes from
    // native dialogs), however it was made: Return in the name field, the Open button or a
    // double click.
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& path) {
        if (!path.isEmpty()) loadFile(QUrl::fromLocalFile(path));
    });
    panel->open();
}

void ContentView::loadFile(const QUrl& url) {
    const std::string path = loaderPath(url);
    startLoad([path] { return TabularEngine::loadFile(path); }, url.isLocalFile() ? url.toLocalFile() : QString());
}

void ContentView::loadSample50K() {
    startLoad([] { return SampleDatasetGenerator::generateLogisticsDataset(50000); });
}

bool ContentView::handleDrop(const QMimeData* mimeData) {
    const QUrl url = firstFileURL(mimeData);
    if (url.isEmpty()) return false;
    // The drop returns first; the load starts from the event loop, as a dropped item's payload would.
    QMetaObject::invokeMethod(
        this, [this, url] { loadFile(url); }, Qt::QueuedConnection);
    return true;
}

// ---- Background runs ----

template <typename Work, typename Apply>
void ContentView::runInBackground(BackgroundRun kind, std::uint64_t generation, Work work, Apply apply) {
    runs_->start(
        laneName(kind), taskName(kind),
        [gate = gate_, kind, generation, work = std::move(work)]() mutable {
            if (gate) gate(kind, generation);
            return work();
        },
        [this, apply = std::move(apply)](auto result) mutable {
            apply(std::move(result));
            emit stateChanged();
        });
}

void ContentView::startLoad(std::function<DatasetPtr()> produce, const QString& sourcePath) {
    state_.isLoading = true;
    updateOverlays();
    emit stateChanged();
    const std::uint64_t generation = ++generations_->load;
    runInBackground(
        BackgroundRun::load, generation,
        [produce = std::move(produce)] {
            LoadResult result;
            try {
                DatasetPtr dataset = produce();
                if (!dataset) throw std::runtime_error("Unable to load the file.");
                // Column 0 is profiled in the same run, so the inspector is filled when the
                // table first shows the new file.
                if (dataset->columnCount() > 0) result.stats = computeColumnStats(*dataset, 0);
                dataset->checkFileUnchanged();  // a mapped file cut short under the profile
                result.allRows = RowSelection::allRows(dataset->rowCount());
                result.dataset = std::move(dataset);
            } catch (...) {
                result.error = RunManager::failureText(std::current_exception(), taskName(BackgroundRun::load));
            }
            return result;
        },
        [this, generation, sourcePath](LoadResult result) {
            if (!RunGenerations::isCurrent(generations_->load, generation)) return;  // a newer load owns isLoading
            const bool loaded = result.dataset != nullptr;
            finishLoad(std::move(result));
            if (loaded && !sourcePath.isEmpty()) recentFiles_->add(sourcePath);
        });
}

void ContentView::finishLoad(LoadResult result) {
    if (!result.dataset) {
        state_.isLoading = false;
        updateOverlays();
        showError(result.error);
        return;
    }
    const bool hadQuery = !state_.searchQuery.isEmpty();
    state_.dataset = std::move(result.dataset);
    RowSelection previousRows = std::exchange(state_.displayedRows, std::move(result.allRows));
    ++state_.displayedRowsVersion;
    state_.searchQuery.clear();
    searchGroup_->showQuery(QString());
    updatePatternProblem();
    state_.sortColumnIndex.reset();
    state_.selectedColumnIndex = state_.dataset->columnCount() > 0 ? std::optional<int>(0) : std::nullopt;
    state_.columnStats = std::move(result.stats);
    state_.isLoading = false;
    // Runs started for the previous dataset must not land on this one.
    ++generations_->filter;
    ++generations_->stats;
    changeOffer_->watch(state_.dataset->fileURL ? QFile::decodeName(state_.dataset->fileURL->c_str()) : QString());
    AnonymousTelemetry::shared().track(
        AnonymousTelemetry::Event::fileOpened(QString::fromUtf8(textValue(state_.dataset->format))));
    updateChrome();
    updatePanes();
    updateOverlays();
    releaseInBackground(std::move(previousRows));
    emit stateChanged();
    // Emptying the search field is an edit of it, which runs the filter once more.
    if (hadQuery) applyFilterAndSort();
}

void ContentView::applyFilterAndSort() {
    if (!state_.dataset) return;
    const DatasetPtr dataset = state_.dataset;
    const std::string query = state_.searchQuery.toStdString();
    const bool useRegex = state_.useRegex;
    const std::optional<int> sortColumn = state_.sortColumnIndex;
    const bool ascending = state_.sortAscending;
    const std::optional<int> selectedColumn = state_.selectedColumnIndex;
    const std::uint64_t generation = ++generations_->filter;
    // This run's statistics supersede any select still in flight.
    const std::uint64_t statsGeneration = ++generations_->stats;
    runInBackground(
        BackgroundRun::filter, generation,
        [generations = generations_, generation, statsGeneration, dataset, query, useRegex, sortColumn, ascending,
         selectedColumn] {
            // Each step is skipped once a newer request has made its result useless, so fast
            // typing does not leave a queue of filters, sorts and profiles nobody will see.
            FilterResult result;
            if (!RunGenerations::isCurrent(generations->filter, generation)) return result;
            // Without a search every row shows in file order: a range, no list, until a sort
            // needs one.
            RowSelection rows = query.empty() ? RowSelection::allRows(dataset->rowCount())
                                              : RowSelection(filterRowIndices(*dataset, query, useRegex, false));
            if (!RunGenerations::isCurrent(generations->filter, generation)) return result;
            if (sortColumn)
                rows = RowSelection(sortedRowIndices(*dataset, *rows.materialized(), *sortColumn, ascending));
            if (selectedColumn && RunGenerations::isCurrent(generations->stats, statsGeneration)) {
                result.stats = computeColumnStats(*dataset, *selectedColumn, rows.indices());
            }
            // A mapped file cut short under this run read zeros: report it instead of showing them.
            dataset->checkFileUnchanged();
            result.rows = std::move(rows);
            result.complete = true;
            return result;
        },
        [this, generation, statsGeneration](FilterResult result) {
            // A newer filter run or a new dataset.
            if (!RunGenerations::isCurrent(generations_->filter, generation)) return;
            finishFilter(std::move(result), statsGeneration);
        });
}

void ContentView::finishFilter(FilterResult result, std::uint64_t statsGeneration) {
    Q_ASSERT(result.complete);  // only a run overtaken by a newer one returns without rows
    RowSelection previousRows = std::exchange(state_.displayedRows, std::move(result.rows));
    ++state_.displayedRowsVersion;
    updateTable();
    releaseInBackground(std::move(previousRows));
    if (RunGenerations::isCurrent(generations_->stats, statsGeneration)) {
        if (result.stats) {
            state_.columnStats = std::move(result.stats);
            // The inspector redraws in an event of its own, so the table's reload and the
            // inspector's layout never add up to one long stall of the GUI thread.
            QMetaObject::invokeMethod(this, &ContentView::updateInspector, Qt::QueuedConnection);
        }
    } else if (state_.selectedColumnIndex) {
        // A column was selected while this run was in flight; its statistics were computed over
        // the previous rows, so compute them again over the rows just installed.
        startStatsRun(*state_.selectedColumnIndex);
    }
    emit stateChanged();
}

void ContentView::toggleSort(int column) {
    if (!state_.sortColumnIndex || *state_.sortColumnIndex != column) {
        state_.sortColumnIndex = column;
        state_.sortAscending = true;
    } else {
        state_.sortAscending = !state_.sortAscending;
    }
    updateTable();
    emit stateChanged();
    applyFilterAndSort();
}

void ContentView::selectColumn(int column) {
    if (!state_.dataset || column < 0 || column >= state_.dataset->columnCount()) return;
    state_.selectedColumnIndex = column;
    updateTable();
    updateInspector();
    emit stateChanged();
    startStatsRun(column);
}

void ContentView::startStatsRun(int column) {
    const DatasetPtr dataset = state_.dataset;
    const RowSelection rows = state_.displayedRows;
    const std::uint64_t generation = ++generations_->stats;
    runInBackground(
        BackgroundRun::stats, generation,
        [generations = generations_, generation, dataset, rows, column] {
            if (!RunGenerations::isCurrent(generations->stats, generation)) return ColumnStats();
            ColumnStats stats = computeColumnStats(*dataset, column, rows.indices());
            dataset->checkFileUnchanged();
            return stats;
        },
        [this, generation](ColumnStats stats) {
            // A newer select, filter run or dataset.
            if (!RunGenerations::isCurrent(generations_->stats, generation)) return;
            state_.columnStats = std::move(stats);
            updateInspector();
        });
}

void ContentView::releaseInBackground(RowSelection rows) {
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

std::uint64_t ContentView::generation(BackgroundRun kind) const {
    switch (kind) {
        case BackgroundRun::load: return generations_->load;
        case BackgroundRun::filter: return generations_->filter;
        case BackgroundRun::stats: return generations_->stats;
    }
    return 0;
}

// ---- Controls ----

void ContentView::setSearchQuery(const QString& query) {
    if (query == state_.searchQuery) return;
    state_.searchQuery = query;
    if (searchGroup_->field()->text() != query) searchGroup_->showQuery(query);
    updatePatternProblem();
    emit stateChanged();
    applyFilterAndSort();
}

void ContentView::setUseRegex(bool useRegex) {
    if (useRegex == state_.useRegex) return;
    state_.useRegex = useRegex;
    searchGroup_->showRegex(useRegex);
    updatePatternProblem();
    emit stateChanged();
    applyFilterAndSort();
}

void ContentView::updatePatternProblem() {
    // An invalid pattern still filters (to no rows); the field only says why.
    const bool checked = state_.useRegex && !state_.searchQuery.isEmpty();
    searchGroup_->showPatternProblem(checked ? RegexProblem::describe(state_.searchQuery) : QString());
}

void ContentView::setShowInspector(bool show) {
    state_.showInspector = show;
    updateInspector();
    emit stateChanged();
}

void ContentView::focusSearch() {
    if (!state_.dataset) return;  // the search field exists only while a dataset is shown
    searchGroup_->field()->setFocus(Qt::ShortcutFocusReason);
    searchGroup_->field()->selectAll();
    state_.isSearchFocused = true;
    emit stateChanged();
}

// ---- Sheets and alert ----

void ContentView::presentSheet(Sheet sheet) {
    const auto slot = static_cast<std::size_t>(sheet);
    setSheetFlag(sheet, true);
    if (sheets_[slot]) return;
    QDialog* dialog = nullptr;
    switch (sheet) {
        case Sheet::sql: dialog = new SQLQuerySheetView(sheetContext(), this); break;
        case Sheet::diff: dialog = new CSVDiffView(sheetContext(), this); break;
        case Sheet::exportRows: dialog = new ExportSplitSheetView(sheetContext(), this); break;
        case Sheet::feedback: dialog = new FeedbackView(this); break;
        case Sheet::moreTools: dialog = new MoreToolsView(this); break;
    }
    sheets_[slot] = dialog;
    connect(dialog, &QDialog::finished, this, [this, sheet] { setSheetFlag(sheet, false); });
    dialog->open();
}

SheetContext ContentView::sheetContext() const { return SheetContext{state_.dataset, state_.displayedRows}; }

QDialog* ContentView::sheetDialog(Sheet sheet) const { return sheets_[static_cast<std::size_t>(sheet)]; }

void ContentView::setSheetFlag(Sheet sheet, bool shown) {
    switch (sheet) {
        case Sheet::sql: state_.showSQLSheet = shown; break;
        case Sheet::diff: state_.showDiffSheet = shown; break;
        case Sheet::exportRows: state_.showExportSheet = shown; break;
        case Sheet::feedback: state_.showFeedbackSheet = shown; break;
        case Sheet::moreTools: state_.showMoreToolsSheet = shown; break;
    }
    emit stateChanged();
}

void ContentView::showError(const QString& message) {
    state_.errorMessage = message;
    emit stateChanged();
    if (alert_) {
        alert_->setText(message);
        return;
    }
    alert_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), message, QMessageBox::NoButton, this);
    alert_->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    alert_->setWindowModality(Qt::WindowModal);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::finished, this, [this] {
        state_.errorMessage.reset();
        emit stateChanged();
    });
    alert_->open();
}

void ContentView::showRunFailure(const QString& lane, const QString& message) {
    if (lane == laneName(BackgroundRun::load)) {
        state_.isLoading = false;
        updateOverlays();
    }
    showError(message);
}

// ---- Drag and drop ----

void ContentView::dragEnterEvent(QDragEnterEvent* event) {
    if (firstFileURL(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropTargeted(true);
}

void ContentView::dragMoveEvent(QDragMoveEvent* event) {
    if (firstFileURL(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void ContentView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTargeted(false);
    event->accept();
}

void ContentView::dropEvent(QDropEvent* event) {
    setDropTargeted(false);
    if (handleDrop(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ContentView::setDropTargeted(bool targeted) {
    if (state_.isDropTargeted == targeted) return;
    state_.isDropTargeted = targeted;
    updateOverlays();
    emit stateChanged();
}

// ---- Showing the state ----

void ContentView::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstShown_) return;
    firstShown_ = true;
    QMetaObject::invokeMethod(this, &ContentView::contentFirstShown, Qt::QueuedConnection);
}

void ContentView::updateChrome() {
    const bool hasDataset = state_.dataset != nullptr;
    setWindowTitle(hasDataset ? QString::fromStdString(state_.dataset->fileName) : Localization::text("app.name"));
    toolbar_->setHasDataset(hasDataset);
    actions_->setHasDataset(hasDataset);
    welcome_->setVisible(!hasDataset);
    workspace_->setVisible(hasDataset);
}

void ContentView::updatePanes() {
    updateTable();
    updateInspector();
}

void ContentView::updateTable() {
    if (!state_.dataset) return;
    table_->setState(state_.dataset, state_.displayedRows, state_.displayedRowsVersion, state_.selectedColumnIndex,
                     state_.sortColumnIndex, state_.sortAscending);
    statusBar_->setState(*state_.dataset, state_.displayedRows.size());
}

void ContentView::updateInspector() {
    inspector_->setVisible(state_.showInspector);
    inspectorDivider_->setVisible(state_.showInspector);
    if (!state_.dataset) return;
    inspector_->setState(state_.columnStats, state_.dataset->headers, state_.selectedColumnIndex);
}

void ContentView::updateOverlays() {
    loadingOverlay_->setActive(state_.isLoading);
    dropOutline_->setActive(state_.isDropTargeted);
}
