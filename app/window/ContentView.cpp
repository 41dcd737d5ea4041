// The main window: layout, the session's changes shown in the widgets, the user's acts
// forwarded to it, drops, sheets, the error alert and the notification reactions.
#include "app/window/ContentView.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <QScreen>
#include <QTreeView>
#include <QFrame>
#include <QInputDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QComboBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/inspector/ColumnInspectorView.h"
#include "app/table/FilterBar.h"
#include "app/table/FilterPopover.h"
#include "engine/operations/ColumnValueCounts.h"
#include "ui/runs/RunTicket.h"
#include "app/window/AppActions.h"
#include "app/window/DropOutline.h"
#include "app/window/FileChangeOffer.h"
#include "app/window/FileView.h"
#include "app/window/FileViewKeeper.h"
#include "app/window/LoadingOverlay.h"
#include "ui/Divider.h"
#include "ui/Localization.h"
#include "app/window/MainToolbar.h"
#include "ui/NotificationCenter.h"
#include "app/window/RecentFiles.h"
#include "app/window/RegexProblem.h"
#include "app/window/ReopenWithDialog.h"
#include "app/window/SearchGroup.h"
#include "app/window/StatusBarView.h"
#include "app/table/TableWorkspaceView.h"
#include "app/window/WelcomeView.h"
#include "services/FeedbackView.h"
#include "services/MoreToolsView.h"
#include "sheets/diff/CSVDiffView.h"
#include "sheets/export/ExportSplitSheetView.h"
#include "sheets/sql/SQLQuerySheetView.h"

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

// The path the loader receives for `url`, in the file system's encoding.
std::string loaderPath(const QUrl& url) {
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return QFile::encodeName(path).toStdString();
}
}  // namespace

ContentView::ContentView(QWidget* parent) : QMainWindow(parent) {
    session_ = new WindowSession(this);
    viewKeeper_ = new FileViewKeeper(this);
    // The sheets and the alert have no layer built ahead of time: presentSheet() and showError()
    // create them when their flag is set, and their dismissal clears the flag.
    buildBaseContent();
    connectSession();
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
        if (child != session_) disconnect(child, nullptr, this, nullptr);
    }
    session_->shutdown();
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
    filterBar_ = new FilterBar(workspace_);
    workspaceColumn->addWidget(filterBar_);
    workspaceColumn->addLayout(panes, 1);
    workspaceColumn->addWidget(Divider::make(Qt::Horizontal, workspace_));
    statusBar_ = new StatusBarView(workspace_);
    connect(statusBar_, &StatusBarView::irregularRowsToggled, session_, &WindowSession::showIrregularRows);
    workspaceColumn->addWidget(statusBar_);
    stack->addWidget(workspace_);
    connect(table_, &TableWorkspaceView::selectColumnRequested, this, &ContentView::selectColumn);
    connect(table_, &TableWorkspaceView::sortColumnRequested, this, &ContentView::toggleSort);
    connect(table_, &TableWorkspaceView::sortKeyAdded, session_, &WindowSession::addSortKey);
    connect(inspector_, &ColumnInspectorView::selectColumnRequested, this, &ContentView::selectColumn);
    connect(table_, &TableWorkspaceView::filterRequested, this, &ContentView::addColumnFilter);
    connect(inspector_, &ColumnInspectorView::filterRequested, this, [this](const std::vector<ColumnFilter>& added) {
        std::vector<ColumnFilter> filters = state().query.columnFilters;
        filters.insert(filters.end(), added.begin(), added.end());
        setColumnFilters(filters);
    });
    connect(table_, &TableWorkspaceView::filterDialogRequested, this, [this](int column) {
        openFilterPopover(ColumnFilter{column, FilterOperator::equals, {}, {}, {}}, std::nullopt);
    });
    connect(filterBar_, &FilterBar::filtersChanged, this, &ContentView::setColumnFilters);
    connect(filterBar_, &FilterBar::editRequested, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(state().query.columnFilters.size()))
            openFilterPopover(state().query.columnFilters[static_cast<std::size_t>(index)], index);
    });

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
        chrome_.isSearchFocused = focused;
        emit stateChanged();
    });
}

void ContentView::applyNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.observe(NotificationCenter::openFile, this, [this](const QVariant&) { openFilePanel(); });
    center.observe(NotificationCenter::loadSample, this, [this](const QVariant&) { loadSample50K(); });
    center.observe(NotificationCenter::reopenWith, this, [this](const QVariant&) { openReopenWith(); });
    center.observe(NotificationCenter::focusSearch, this, [this](const QVariant&) { focusSearch(); });
    center.observe(NotificationCenter::toggleInspector, this,
                   [this](const QVariant&) { setShowInspector(!chrome_.showInspector); });
    center.observe(NotificationCenter::openSQL, this, [this](const QVariant&) {
        if (state().dataset) presentSheet(Sheet::sql);
    });
    center.observe(NotificationCenter::openDiff, this, [this](const QVariant&) { presentSheet(Sheet::diff); });
    center.observe(NotificationCenter::openExport, this, [this](const QVariant&) {
        if (state().dataset) presentSheet(Sheet::exportRows);
    });
    center.observe(NotificationCenter::openURL, this, [this](const QVariant& object) {
        if (object.metaType() == QMetaType::fromType<QUrl>()) loadFile(object.toUrl());
    });
    center.observe(NotificationCenter::resetView, this, [this](const QVariant&) { resetView(); });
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

void ContentView::loadFile(const QUrl& url) { session_->loadFile(loaderPath(url)); }

void ContentView::loadSample50K() { session_->loadSample(50000); }

void ContentView::loadStandardInput() { session_->loadFile("-"); }

void ContentView::openReopenWith() {
    const DatasetPtr& dataset = state().dataset;
    const std::string path = session_->shownPath();
    if (!dataset || path.empty() || findChild<ReopenWithDialog*>()) return;
    auto* dialog = new ReopenWithDialog(session_->readingChoices(path), dataset->loadFacts.jsonKeys, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, path] { session_->reopen(path, dialog->options()); });
    dialog->open();
}

void ContentView::chooseArchiveMember(const QString& path, const QStringList& members) {
    auto* dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("archiveMemberDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(Localization::text("member.title"));
    // A pipe's archive is named as the window's title names standard input.
    const QString name = path == QStringLiteral("-") ? QStringLiteral("standard input") : QFileInfo(path).fileName();
    dialog->setLabelText(Localization::format("member.label", {name}));
    dialog->setComboBoxItems(members);
    dialog->setOkButtonText(Localization::text("member.open"));
    const std::string loader = QFile::encodeName(path).toStdString();
    connect(dialog, &QInputDialog::textValueSelected, this, [this, loader](const QString& member) {
        LoadOptions options = session_->readingChoices(loader);
        options.member = member.toStdString();
        session_->reopen(loader, options);
    });
    dialog->open();
}

bool ContentView::handleDrop(const QMimeData* mimeData) {
    const QUrl url = firstFileURL(mimeData);
    if (url.isEmpty()) return false;
    // The drop returns first; the load starts from the event loop, as a dropped item's payload would.
    QMetaObject::invokeMethod(
        this, [this, url] { loadFile(url); }, Qt::QueuedConnection);
    return true;
}

// ---- The session ----

void ContentView::connectSession() {
    connect(session_, &WindowSession::changed, this, &ContentView::stateChanged);
    connect(session_, &WindowSession::idle, this, &ContentView::idle);
    connect(session_, &WindowSession::loadingChanged, this, &ContentView::updateOverlays);
    connect(session_, &WindowSession::loadProgressChanged, this, &ContentView::updateOverlays);
    // The first rows of a compressed file show under the overlay while the rest is read, and go
    // when the load ends: replaced by the whole file, or by what showed before.
    connect(session_, &WindowSession::firstRowsChanged, this, [this] {
        updateChrome();
        updatePanes();
    });
    connect(session_, &WindowSession::busyChanged, this, &ContentView::updateBusyMarks);
    connect(session_, &WindowSession::datasetChanged, this, [this] {
        const DatasetPtr& dataset = state().dataset;
        // The previous file's view is written first; the new one's is shown once its table is.
        const std::optional<FileView> stored = viewKeeper_->showFile(dataset.get());
        if (dataset && dataset->fileURL) recentFiles_->add(QString::fromStdString(*dataset->fileURL));
        changeOffer_->watch(dataset && dataset->fileURL ? QFile::decodeName(dataset->fileURL->c_str()) : QString());
        searchGroup_->showQuery(state().query.search);
        updatePatternProblem();
        updateChrome();
        updatePanes();
        if (stored) restoreView(*stored);
    });
    connect(session_, &WindowSession::queryChanged, this, &ContentView::noteViewChange);
    connect(table_, &TableWorkspaceView::columnLayoutChanged, this, &ContentView::noteViewChange);
    connect(session_, &WindowSession::queryChanged, this, [this] {
        if (searchGroup_->field()->text() != state().query.search) searchGroup_->showQuery(state().query.search);
        searchGroup_->showRegex(state().query.useRegex);
        updatePatternProblem();
        updateTable();  // the sort mark in the header
    });
    connect(session_, &WindowSession::rowsChanged, this, &ContentView::updateTable);
    connect(session_, &WindowSession::selectedColumnChanged, this, [this] {
        updateTable();  // the header's mark
        updateInspector();
    });
    connect(session_, &WindowSession::statsChanged, this, &ContentView::updateInspector);
    connect(session_, &WindowSession::errorOccurred, this, &ContentView::showError);
    connect(session_, &WindowSession::memberChoiceNeeded, this, &ContentView::chooseArchiveMember);
}

// ---- Column filters ----

void ContentView::setColumnFilters(const std::vector<ColumnFilter>& filters) {
    if (!state().dataset) return;
    session_->setColumnFilters(filters);
}

void ContentView::addColumnFilter(const ColumnFilter& filter) {
    std::vector<ColumnFilter> filters = state().query.columnFilters;
    filters.push_back(filter);
    setColumnFilters(filters);
}

void ContentView::openFilterPopover(const ColumnFilter& filter, std::optional<int> replacing) {
    const DatasetPtr& dataset = state().dataset;
    if (!dataset || filter.column < 0 || filter.column >= dataset->columnCount()) return;
    auto* popover = new FilterPopover(*dataset, filter, this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // "one of" lists the values of the rows shown; a chip being edited lists those of the rows the
    // other chips and the search leave, or it could only offer the values it already chose.
    RowQuery others = state().query;
    if (replacing && *replacing < static_cast<int>(others.columnFilters.size()))
        others.columnFilters.erase(others.columnFilters.begin() + *replacing);
    others.sortKeys.clear();
    popover->setValueCounter(
        [dataset, others, shown = state().displayedRows, editing = replacing.has_value(), column = filter.column] {
            const RowSelection rows = editing ? others.run(*dataset, RunTicket()) : shown;
            // The window's filters ignore case, so the checklist shows each value once in any case.
            return columnValueCounts(*dataset, column, rows.indices(), FilterPopover::kChecklistLimit,
                                     /*foldCase=*/true);
        });
    connect(popover, &QDialog::accepted, this, [this, popover, replacing, dataset] {
        const std::optional<ColumnFilter> made = popover->filter();
        if (!made || dataset != state().dataset) return;  // another file opened meanwhile
        std::vector<ColumnFilter> filters = state().query.columnFilters;
        if (replacing && *replacing < static_cast<int>(filters.size())) {
            filters[static_cast<std::size_t>(*replacing)] = *made;
        } else {
            filters.push_back(*made);
        }
        setColumnFilters(filters);
    });
    popover->open();
}

// ---- The view of a file ----

FileView ContentView::currentView() const {
    return FileView{state().query.columnFilters, state().query.sortKeys, table_->columnLayout()};
}

void ContentView::noteViewChange() {
    if (state().dataset) viewKeeper_->viewChanged(currentView());
}

void ContentView::restoreView(const FileView& view) {
    const DatasetPtr dataset = state().dataset;
    if (!dataset) return;
    const auto fits = [&](std::int64_t column) { return column >= 0 && column < dataset->columnCount(); };
    // The header is the one the view was made for, but the cells may have changed the types.
    std::vector<ColumnFilter> filters;
    for (const ColumnFilter& filter : view.filters) {
        if (fits(filter.column) &&
            !columnFilterProblem(filter, dataset->columnTypes[static_cast<std::size_t>(filter.column)]))
            filters.push_back(filter);
    }
    std::vector<SortKey> keys;
    for (const SortKey& key : view.sortKeys) {
        const bool repeated =
            std::any_of(keys.begin(), keys.end(), [&](const SortKey& k) { return k.column == key.column; });
        if (fits(key.column) && !repeated) keys.push_back(key);
    }
    table_->applyColumnLayout(view.columns);
    session_->setView(std::move(filters), std::move(keys));
    noteViewChange();  // what was left out is gone from the store too, and the file is the newest
}

void ContentView::resetView() {
    if (!state().dataset) return;
    viewKeeper_->forget();
    table_->applyColumnLayout({});
    session_->setView({}, {});
}

// ---- Controls ----

void ContentView::setSearchQuery(const QString& query) { session_->setSearch(query, state().query.useRegex); }

void ContentView::setUseRegex(bool useRegex) { session_->setSearch(state().query.search, useRegex); }

void ContentView::updatePatternProblem() {
    // An invalid pattern still filters (to no rows); the field only says why.
    const RowQuery& query = state().query;
    const bool checked = query.useRegex && !query.search.isEmpty();
    searchGroup_->showPatternProblem(checked ? RegexProblem::describe(query.search) : QString());
}

void ContentView::setShowInspector(bool show) {
    chrome_.showInspector = show;
    updateInspector();
    emit stateChanged();
}

void ContentView::focusSearch() {
    if (!state().dataset) return;  // the search field exists only while a dataset is shown
    searchGroup_->field()->setFocus(Qt::ShortcutFocusReason);
    searchGroup_->field()->selectAll();
    chrome_.isSearchFocused = true;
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

SheetContext ContentView::sheetContext() const {
    SheetContext context{state().dataset, state().displayedRows, {}, {}, {}};
    const ColumnLayout layout = table_->columnLayout();
    context.columnOrder.assign(layout.order.begin(), layout.order.end());
    context.hiddenColumns.assign(layout.hidden.begin(), layout.hidden.end());
    const RowQuery& query = state().query;
    if (!query.search.isEmpty())
        context.appliedFilters << Localization::format(
            query.useRegex ? "filters.applied_regex" : "filters.applied_search", {query.search});
    for (const ColumnFilter& filter : query.columnFilters)
        context.appliedFilters << filterChipText(filter, state().dataset.get());
    if (query.rowList) context.appliedFilters << Localization::text("filters.applied_irregular");
    return context;
}

QDialog* ContentView::sheetDialog(Sheet sheet) const { return sheets_[static_cast<std::size_t>(sheet)]; }

void ContentView::setSheetFlag(Sheet sheet, bool shown) {
    switch (sheet) {
        case Sheet::sql: chrome_.showSQLSheet = shown; break;
        case Sheet::diff: chrome_.showDiffSheet = shown; break;
        case Sheet::exportRows: chrome_.showExportSheet = shown; break;
        case Sheet::feedback: chrome_.showFeedbackSheet = shown; break;
        case Sheet::moreTools: chrome_.showMoreToolsSheet = shown; break;
    }
    emit stateChanged();
}

void ContentView::showError(const QString& message) {
    if (alert_) {
        alert_->setText(message);
        return;
    }
    alert_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), message, QMessageBox::NoButton, this);
    alert_->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    alert_->setWindowModality(Qt::WindowModal);
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &QMessageBox::finished, session_, &WindowSession::clearError);
    alert_->open();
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
    if (chrome_.isDropTargeted == targeted) return;
    chrome_.isDropTargeted = targeted;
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
    const WindowState& state = session_->state();
    const bool hasDataset = state.dataset != nullptr;
    const DatasetPtr& shown = state.firstRows ? state.firstRows : state.dataset;
    setWindowTitle(shown ? QString::fromStdString(shown->fileName) : Localization::text("app.name"));
    toolbar_->setHasDataset(hasDataset);
    actions_->setHasDataset(hasDataset);
    // The sample has no source to read again; standard input is read again from its kept bytes.
    actions_->action(AppActions::Command::reopenWith)->setEnabled(hasDataset && !session_->shownPath().empty());
    welcome_->setVisible(!shown);
    workspace_->setVisible(shown != nullptr);
}

void ContentView::updatePanes() {
    updateTable();
    updateInspector();
}

void ContentView::updateTable() {
    const WindowState& state = session_->state();
    if (state.firstRows) {
        // A preview: every first row in file order, nothing selected, sorted or filtered.
        const DatasetPtr& rows = state.firstRows;
        table_->setState(rows, RowSelection::allRows(rows->rowCount()), state.displayedRowsVersion, std::nullopt,
                         std::nullopt, true);
        table_->setSortKeys({});
        statusBar_->setFirstRows(*rows);
        filterBar_->setFilters(rows, {});
        return;
    }
    if (!state.dataset) return;
    table_->setState(state.dataset, state.displayedRows, state.displayedRowsVersion, state.selectedColumnIndex,
                     state.query.sortColumn(), state.query.sortAscending());
    table_->setSortKeys(state.query.sortKeys);
    table_->setHighlights(state.query.search, state.query.useRegex, state.query.columnFilters);
    statusBar_->setState(*state.dataset, state.displayedRows.size(), state.query.rowList != nullptr);
    filterBar_->setFilters(state.dataset, state.query.columnFilters);
}

void ContentView::updateInspector() {
    inspector_->setVisible(chrome_.showInspector);
    inspectorDivider_->setVisible(chrome_.showInspector);
    const WindowState& state = session_->state();
    if (!state.dataset) return;
    inspector_->setState(state.columnStats, state.dataset->headers, state.selectedColumnIndex);
}

void ContentView::updateBusyMarks() {
    // Pending rows: the search field and the status bar say so, and the count shown is stale.
    const WindowState& state = session_->state();
    searchGroup_->showBusy(state.isQuerying);
    statusBar_->setBusy(state.isQuerying);
    inspector_->setBusy(state.isComputingStats);
}

void ContentView::updateOverlays() {
    loadingOverlay_->setActive(state().isLoading);
    loadingOverlay_->setProgress(state().loadProgress);
    dropOutline_->setActive(chrome_.isDropTargeted);
}
