// The diff sheet: layout, the user's actions, and the loads and comparisons on the sheet's pool.
#include "sheets/diff/CSVDiffView.h"

#include <algorithm>

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "analysis/diff/CSVDiffEngine.h"
#include "engine/formats/TabularEngine.h"
#include "sheets/diff/DiffFileColumn.h"
#include "sheets/diff/DiffItemDelegate.h"
#include "sheets/diff/DiffItemListModel.h"
#include "sheets/diff/DiffProportionBar.h"
#include "sheets/diff/DiffSummaryPill.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"
#include "ui/runs/RunManager.h"

namespace {
constexpr int kSidePadding = 16;
constexpr int kKeyPickerWidth = 190;
constexpr int kListScrollStep = 24;
constexpr int kListLayoutBatch = 8192;
// The order of the pills on screen. The counts in updateResult are listed in the same order and
// must change with it.
constexpr std::array<DiffRowKind, 3> kPillOrder = {DiffRowKind::added, DiffRowKind::removed, DiffRowKind::modified};

// The index of a side's flag in loading_.
std::size_t slot(CSVDiffView::Side side) { return static_cast<std::size_t>(side); }

const QString kLoadLane = QStringLiteral("diff.load");
const QString kCompareLane = QStringLiteral("diff.compare");
const QString kLoadTask = QStringLiteral("load the file");  // as in "Not enough memory to load the file."
const QString kCompareTask = QStringLiteral("compare the files");

// Each side has its own task, so replacing a load on one side leaves a load on the other alone.
CSVDiffView::Task loadTask(CSVDiffView::Side side) {
    return side == CSVDiffView::Side::baseline ? CSVDiffView::Task::loadBaseline : CSVDiffView::Task::loadComparison;
}

QLabel* captionLabel(const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    Palette::setTextColor(label, color);
    return label;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// The prominent button style: white text on the accent colour.
QString prominentStyle() {
    QColor disabled = Palette::secondaryText();
    disabled.setAlphaF(0.22f);
    // The focus rule takes from the padding what its border adds, 3 + 2 = 5 and 14 + 2 = 16, so
    // the button keeps its size when it gains focus.
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
               " padding: 5px 16px; font-weight: 600; }"
               "QPushButton:pressed { background: %2; }"
               "QPushButton:focus { border: 2px solid %3; padding: 3px 14px; }"
               "QPushButton:disabled { background: %4; color: %5; }")
        .arg(Palette::teal().name(), Palette::teal().darker(120).name(), Palette::teal().lighter(140).name(),
             Palette::cssColor(disabled), Palette::cssColor(Palette::tertiaryText()));
}
}  // namespace

CSVDiffView::CSVDiffView(const SheetContext& context, QWidget* parent)
    : SheetDialog(Localization::text("diff.title"), SymbolIcon::icon("arrow.left.arrow.right"), parent),
      currentDataset_(context.dataset), currentRows_(context.displayedRows), currentFilters_(context.appliedFilters) {
    // Two of each, so a newer load or run never waits behind one it has superseded.
    runs_ = new RunManager(this, {{kLoadLane, 2}, {kCompareLane, 2}});
    // Capturing only the sheet matters here: runBusy_ does not exist until buildLayout and is
    // looked up when the signal arrives.
    connect(runs_, &RunManager::idle, this, [this] {
        runBusy_->hide();
        emit idle();
    });
    setMinimumSize(780, 540);
    resize(900, 640);
    // The two updates below write to widgets that this call creates, so it has to come first.
    buildLayout();
    updateSelection();
    updateResult();
}

CSVDiffView::~CSVDiffView() {
    // Queued tasks never start; running ones (loads and comparisons cannot be interrupted) are
    // waited for, and their results are dropped.
    runs_->shutdown();
}

bool CSVDiffView::isBusy() const { return !runs_->isIdle(); }

// Creates the widgets and connections once, without filling in any state. What they show is set by
// updateSelection, updateResult and updateFilter, which are called again after each change.
void CSVDiffView::buildLayout() {
    QVBoxLayout* workspace = contentLayout();
    workspace->setSpacing(12);

    // Selection row.
    auto* selection = new QHBoxLayout();
    selection->setContentsMargins(kSidePadding, 10, kSidePadding, 0);
    selection->setSpacing(12);
    baselineColumn_ = new DiffFileColumn(QStringLiteral("No baseline selected"), "diff.choose_left",
                                         currentDataset_ != nullptr, this);
    baselineColumn_->setObjectName(QStringLiteral("baselineColumn"));
    connect(baselineColumn_, &DiffFileColumn::chooseRequested, this, [this] { chooseFile(Side::baseline); });
    connect(baselineColumn_, &DiffFileColumn::useCurrentRequested, this, &CSVDiffView::useCurrentDataset);
    selection->addWidget(baselineColumn_, 1, Qt::AlignTop);
    comparisonColumn_ = new DiffFileColumn(QStringLiteral("No comparison selected"), "diff.choose_right", false, this);
    comparisonColumn_->setObjectName(QStringLiteral("comparisonColumn"));
    connect(comparisonColumn_, &DiffFileColumn::chooseRequested, this, [this] { chooseFile(Side::comparison); });
    selection->addWidget(comparisonColumn_, 1, Qt::AlignTop);

    keyPicker_ = new QWidget(this);
    keyPicker_->setFixedWidth(kKeyPickerWidth);
    auto* pickerRow = new QHBoxLayout(keyPicker_);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(6);
    auto* pickerLabel = new QLabel(Localization::text("diff.key_column"), keyPicker_);
    pickerRow->addWidget(pickerLabel);
    keyCombo_ = new QComboBox(keyPicker_);
    keyCombo_->setObjectName(QStringLiteral("keyPicker"));
    // Keeps a long column name from asking for more width than the fixed-width picker has.
    keyCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    keyCombo_->setMinimumContentsLength(4);
    pickerLabel->setBuddy(keyCombo_);
    // activated is emitted for a choice by the user and not when code changes the index, so
    // refilling the box in updateSelection cannot overwrite the chosen key.
    connect(keyCombo_, &QComboBox::activated, this, &CSVDiffView::selectKeyColumn);
    pickerRow->addWidget(keyCombo_, 1);
    selection->addWidget(keyPicker_, 0, Qt::AlignVCenter);

    runBusy_ = makeDiffBusyIndicator(this);
    selection->addWidget(runBusy_, 0, Qt::AlignVCenter);
    runButton_ = new QPushButton(Localization::text("diff.run"), this);
    runButton_->setDefault(true);
    runButton_->setStyleSheet(prominentStyle());
    connect(runButton_, &QPushButton::clicked, this, &CSVDiffView::runDiff);
    selection->addWidget(runButton_, 0, Qt::AlignVCenter);
    workspace->addLayout(selection);

    // The window's filters, when the baseline holds only the rows they leave.
    baselineRowsLabel_ = captionLabel(Palette::captionStyleFont(), Palette::secondaryText(), this);
    baselineRowsLabel_->setObjectName(QStringLiteral("baselineRowsText"));
    baselineRowsLabel_->setWordWrap(true);
    baselineRowsLabel_->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    workspace->addWidget(baselineRowsLabel_);

    // Load error.
    errorLabel_ = captionLabel(Palette::captionStyleFont(), Palette::red(), this);
    errorLabel_->setObjectName(QStringLiteral("errorText"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLabel_->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    workspace->addWidget(errorLabel_);

    // Result: summary row, proportion bar, divider, item list.
    resultArea_ = new QWidget(this);
    auto* result = new QVBoxLayout(resultArea_);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(12);
    auto* summary = new QHBoxLayout();
    summary->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    summary->setSpacing(10);
    // Each pill takes its kind from the same index in kPillOrder, and its click handler holds that
    // kind by value because the loop variable is gone by then.
    for (std::size_t i = 0; i < kPillOrder.size(); ++i) {
        pills_[i] = new DiffSummaryPill(kPillOrder[i], resultArea_);
        connect(pills_[i], &DiffSummaryPill::clicked, this, [this, kind = kPillOrder[i]] { toggleFilter(kind); });
        summary->addWidget(pills_[i]);
    }
    unchangedLabel_ = captionLabel(Palette::captionStyleFont(), Palette::secondaryText(), resultArea_);
    unchangedLabel_->setObjectName(QStringLiteral("unchangedText"));
    summary->addWidget(unchangedLabel_);
    summary->addStretch(1);
    durationLabel_ = captionLabel(Palette::monospacedDigitFontPx(11), Palette::secondaryText(), resultArea_);
    durationLabel_->setObjectName(QStringLiteral("durationText"));
    summary->addWidget(durationLabel_);
    result->addLayout(summary);

    auto* barRow = new QHBoxLayout();
    barRow->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    bar_ = new DiffProportionBar(resultArea_);
    bar_->setObjectName(QStringLiteral("proportionBar"));
    connect(bar_, &DiffProportionBar::segmentClicked, this, &CSVDiffView::segmentClicked);
    barRow->addWidget(bar_);
    result->addLayout(barRow);
    result->addWidget(divider(resultArea_));

    model_ = new DiffItemListModel(this);
    list_ = new QListView(resultArea_);
    list_->setObjectName(QStringLiteral("itemList"));
    list_->setModel(model_);
    list_->setItemDelegate(new DiffItemDelegate(list_));
    // Row heights follow from each item's shape; the delegate answers without measuring text.
    list_->setUniformItemSizes(false);
    list_->setResizeMode(QListView::Adjust);
    // A long list is laid out a batch at a time between events: the first page shows at once
    // and the sheet stays responsive while the rest is measured.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(kListLayoutBatch);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(kListScrollStep);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows are for reading only: neither selection nor editing is offered.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setBackgroundRole(QPalette::Window);  // the sheet's own background, painted opaque
    result->addWidget(list_, 1);
    workspace->addWidget(resultArea_, 1);

    // Takes the place of the result area until there is a result. updateResult shows exactly one
    // of the two, so the selection row stays at the top of the sheet.
    emptySpace_ = new QWidget(this);
    emptySpace_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    workspace->addWidget(emptySpace_, 1);
}

void CSVDiffView::showEvent(QShowEvent* event) {
    SheetDialog::showEvent(event);
    // A sheet can be shown more than once, for instance after being hidden. The default baseline
    // is applied the first time only, so it does not undo later choices.
    if (appeared_) return;
    appeared_ = true;
    // A baseline that has already been loaded is kept. Otherwise the window's dataset is taken,
    // with its first column as the key, or no key when it has no columns.
    if (!leftDataset_ && currentDataset_) {
        leftDataset_ = currentDataset_;
        selectedKeyColumn_ =
            currentDataset_->headers.empty() ? QString() : QString::fromStdString(currentDataset_->headers.front());
        updateSelection();
    }
}

// ---- Choosing and loading files ----

void CSVDiffView::chooseFile(Side side) {
    // Shared by both ways of choosing below. An empty path means that nothing was chosen and
    // leaves the side as it is.
    auto chosen = [this, side](const QString& path) {
        if (!path.isEmpty()) loadFile(side, path);
    };
    if (fileChooser_) {
        // The chooser may answer after the sheet has been destroyed. The guard turns null in that
        // case, and the answer is ignored instead of reaching a dead object.
        fileChooser_(side, [guard = QPointer<CSVDiffView>(this), chosen](const QString& path) {
            if (guard) chosen(path);
        });
        return;
    }
    auto* panel =
        new QFileDialog(this, Localization::text(side == Side::baseline ? "diff.choose_left" : "diff.choose_right"));
    panel->setObjectName(QStringLiteral("diffFileDialog"));
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setNameFilters(
        {QStringLiteral("Comma-separated, tab-separated and plain text (*.csv *.tsv *.tab *.txt *.text)"),
         QStringLiteral("All files (*)")});
    // Emitted when a file is accepted, so cancelling the dialog changes nothing.
    connect(panel, &QFileDialog::fileSelected, this, chosen);
    // open shows the dialog and returns at once; the choice arrives later through the signal, and
    // the dialog deletes itself on closing.
    panel->open();
}

void CSVDiffView::loadFile(Side side, const QString& path) {
    // Set before the redraw so that the column shows as busy and Run is disabled straight away.
    // The side's previous dataset stays in place until applyLoad replaces it.
    loading_[slot(side)] = true;
    updateSelection();
    // The work captures the path alone, by value, and uses no member of the sheet, because it runs
    // on the pool. Exceptions are turned into text inside it, so the outcome holds either a
    // dataset or an error.
    startTask(
        loadTask(side),
        [path = path.toStdString()] {
            LoadOutcome outcome;
            try {
                outcome.dataset = TabularEngine::loadFile(path);
            } catch (...) {
                outcome.error = RunManager::failureText(std::current_exception(), kLoadTask);
            }
            return outcome;
        },
        [this, side](LoadOutcome outcome) { applyLoad(side, std::move(outcome)); });
}

// Receives the result of loadFile. Only the side that was loaded changes, and the result on screen
// stays until the next comparison replaces it.
void CSVDiffView::applyLoad(Side side, LoadOutcome outcome) {
    loading_[slot(side)] = false;
    if (!outcome.dataset) {
        // The side keeps the dataset it had, and any result stays.
        errorMessage_ = outcome.error;
    } else {
        // A successful load on either side also removes an error left by the other side or by a
        // comparison.
        errorMessage_.reset();
        if (side == Side::baseline) {
            leftDataset_ = std::move(outcome.dataset);
            // A key the user picked stays, even when the new baseline lacks that column.
            if (selectedKeyColumn_.isEmpty() && !leftDataset_->headers.empty()) {
                selectedKeyColumn_ = QString::fromStdString(leftDataset_->headers.front());
            }
        } else {
            rightDataset_ = std::move(outcome.dataset);
        }
    }
    updateSelection();
}

void CSVDiffView::useCurrentDataset() {
    // The choice supersedes a baseline load still in flight.
    runs_->supersede(runKind(Task::loadBaseline));
    // The flag is cleared here rather than left to applyLoad for the replaced load, since canRun
    // stays false for as long as it is set.
    loading_[slot(Side::baseline)] = false;
    leftDataset_ = currentDataset_;
    // Goes back to the first column even if the user had picked another one, unlike applyLoad,
    // which keeps a key once there is one.
    selectedKeyColumn_ = currentDataset_ && !currentDataset_->headers.empty()
                             ? QString::fromStdString(currentDataset_->headers.front())
                             : QString();
    updateSelection();
}

void CSVDiffView::selectKeyColumn(int index) {
    // An index of -1 stands for no item and leaves the key unchanged.
    if (index >= 0) selectedKeyColumn_ = keyCombo_->itemText(index);
}

bool CSVDiffView::isLoading(Side side) const { return loading_[slot(side)]; }

bool CSVDiffView::comparesShownRows() const {
    // Compares pointers, not contents: the window's own file opened again through the dialog is a
    // different dataset and is compared in full, whatever filters the window has.
    return leftDataset_ && leftDataset_ == currentDataset_ && !currentFilters_.isEmpty();
}

bool CSVDiffView::canRun() const {
    // While a side loads, the sheet waits for the file the user chose rather than compare the
    // one it replaces.
    return leftDataset_ && rightDataset_ && !isLoading(Side::baseline) && !isLoading(Side::comparison);
}

// ---- Comparing ----

void CSVDiffView::runDiff() {
    // The button is disabled in this state too, but the work below dereferences both datasets, so
    // the condition is tested again here.
    if (!canRun()) return;
    // An empty name means that no key was chosen, and is passed to the engine as none rather than
    // as a column called "".
    const std::optional<std::string> key =
        selectedKeyColumn_.isEmpty() ? std::nullopt : std::optional<std::string>(selectedKeyColumn_.toStdString());
    runBusy_->show();
    // Everything the comparison needs is captured by value when Run is pressed. The shared
    // datasets stay alive, and choosing another file during the run does not affect it.
    startTask(
        Task::compare,
        [left = leftDataset_, right = rightDataset_, key, shownRows = comparesShownRows(), rows = currentRows_] {
            RunOutcome outcome;
            try {
                if (shownRows) {
                    // In file order, so that a sorted window compares as an unsorted one.
                    std::vector<std::int64_t> listed = *rows.materialized();
                    // Sorts a copy, so the window's own order is untouched: rows shown as 7, 2, 5
                    // are compared as 2, 5, 7.
                    std::sort(listed.begin(), listed.end());
                    outcome.listing = DiffListing::build(CSVDiffEngine::compare(*left, listed, *right, key));
                } else {
                    outcome.listing = DiffListing::build(CSVDiffEngine::compare(*left, *right, key));
                }
            } catch (...) {
                outcome.error = RunManager::failureText(std::current_exception(), kCompareTask);
            }
            return outcome;
        },
        [this](RunOutcome outcome) { applyRun(std::move(outcome)); });
}

// Receives the result of runDiff. A new listing replaces the old one as a whole, and the filter is
// dropped with it, so the user first sees every change.
void CSVDiffView::applyRun(RunOutcome outcome) {
    runBusy_->hide();
    if (!outcome.listing) {
        // The comparison itself cannot fail, but memory can run out; the earlier result stays.
        errorMessage_ = outcome.error;
        updateSelection();
        return;
    }
    listing_ = std::move(outcome.listing);
    // Reset before the model gets the listing, because both are handed over together and
    // updateResult then draws the pills from the same value.
    filterKind_.reset();
    model_->setListing(listing_, filterKind_);
    list_->scrollToTop();
    updateResult();
}

// ---- Filtering ----

void CSVDiffView::toggleFilter(DiffRowKind kind) {
    // Choosing the active kind again removes the filter: with added active, added shows everything
    // and removed switches to removed. Without a filter the comparison is false for every kind, so
    // the kind is set.
    setFilterKind(filterKind_ == kind ? std::nullopt : std::optional<DiffRowKind>(kind));
}

void CSVDiffView::segmentClicked(DiffSegmentKind segment) {
    switch (segment) {
        case DiffSegmentKind::added: toggleFilter(DiffRowKind::added); break;
        case DiffSegmentKind::modified: toggleFilter(DiffRowKind::modified); break;
        case DiffSegmentKind::removed: toggleFilter(DiffRowKind::removed); break;
        // Unchanged rows have no DiffRowKind to filter by, so this segment clears the filter
        // instead.
        case DiffSegmentKind::unchanged: setFilterKind(std::nullopt); break;
    }
}

void CSVDiffView::setFilterKind(std::optional<DiffRowKind> kind) {
    filterKind_ = kind;
    model_->setFilter(kind);
    // The old scroll position belonged to a different set of rows.
    list_->scrollToTop();
    updateFilter();
}

// ---- Showing the state ----

void CSVDiffView::updateSelection() {
    baselineColumn_->setFileName(leftDataset_ ? QString::fromStdString(leftDataset_->fileName) : QString());
    baselineColumn_->setBusy(isLoading(Side::baseline));
    comparisonColumn_->setFileName(rightDataset_ ? QString::fromStdString(rightDataset_->fileName) : QString());
    comparisonColumn_->setBusy(isLoading(Side::comparison));

    const bool offerKeys = leftDataset_ && !leftDataset_->headers.empty();
    keyPicker_->setVisible(offerKeys);
    // Emptying and refilling the box changes its current index several times; the blocker keeps
    // these steps from being announced as changes.
    QSignalBlocker quiet(keyCombo_);
    keyCombo_->clear();
    if (offerKeys) {
        // Adding the first item to an empty box selects it, so the index has to be set after the
        // loop, where a key that is not found gives -1.
        for (const std::string& header : leftDataset_->headers) keyCombo_->addItem(QString::fromStdString(header));
        // A kept key the baseline lacks selects nothing.
        keyCombo_->setCurrentIndex(keyCombo_->findText(selectedKeyColumn_, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    runButton_->setEnabled(canRun());

    errorLabel_->setVisible(errorMessage_.has_value());
    errorLabel_->setText(errorMessage_.value_or(QString()));

    baselineRowsLabel_->setVisible(comparesShownRows());
    if (comparesShownRows()) {
        baselineRowsLabel_->setText(Localization::format(
            "diff.shown_rows",
            {NumberFormatting::formatCount(currentRows_.size()),
             NumberFormatting::formatCount(currentDataset_->rowCount()), currentFilters_.join(QStringLiteral("; "))}));
    }
}

// Shows the current listing, or the empty space while there is none. The early return matters
// because everything after it reads through listing_.
void CSVDiffView::updateResult() {
    const bool hasResult = listing_ != nullptr;
    resultArea_->setVisible(hasResult);
    emptySpace_->setVisible(!hasResult);
    if (!hasResult) return;
    const CSVDiffResult& result = listing_->result;
    // In the order of kPillOrder: added, removed, modified.
    const std::array<std::int64_t, 3> pillCounts = {result.addedCount, result.removedCount, result.modifiedCount};
    for (std::size_t i = 0; i < pills_.size(); ++i) pills_[i]->setCount(pillCounts[i]);
    unchangedLabel_->setText(Localization::text("diff.unchanged") + QStringLiteral(": ") +
                             NumberFormatting::formatCount(result.unchangedCount));
    // One decimal place, so 12.34 becomes "12.3 ms".
    durationLabel_->setText(QString::asprintf("%.1f ms", result.durationMs));
    // The bar's order differs from that of the pills: modified comes before removed, and unchanged
    // is last.
    bar_->setCounts({result.addedCount, result.modifiedCount, result.removedCount, result.unchangedCount});
    updateFilter();
}

void CSVDiffView::updateFilter() {
    // Without a filter the empty optional equals no kind, so every pill turns inactive.
    for (DiffSummaryPill* pill : pills_) pill->setActive(filterKind_ == pill->kind());
}

// ---- Background tasks ----

QString CSVDiffView::runKind(Task task) {
    switch (task) {
        case Task::loadBaseline: return QStringLiteral("diff.baseline");
        case Task::loadComparison: return QStringLiteral("diff.comparison");
        case Task::compare: return QStringLiteral("diff.compare");
    }
    return QStringLiteral("diff.compare");
}

std::uint64_t CSVDiffView::generation(Task task) const { return runs_->generation(runKind(task)); }

// Common start of loads and comparisons: picks the lane and the wording for errors, and requests a
// new run of the task's kind. The work runs in the background and must not touch the sheet; its
// return value goes to apply, which updates widgets and so belongs on the GUI thread.
template <typename Work, typename Apply>
void CSVDiffView::startTask(Task task, Work work, Apply apply) {
    runs_->start(task == Task::compare ? kCompareLane : kLoadLane, task == Task::compare ? kCompareTask : kLoadTask,
                 runs_->request(runKind(task)), std::move(work), std::move(apply));
}
