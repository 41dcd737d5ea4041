// The export sheet: options, the run button with its messages, and the background run with its
// progress bar.
#include "sheets/export/ExportSplitSheetView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "sheets/export/ExportDestinationDialog.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"
#include "ui/runs/RunManager.h"

namespace {

// Limits for the rows in one chunk file. The arrows move by the step from the current value, so
// the default 50,000 goes to 55,000, and the spin box stops at either limit.
constexpr int kMinimumChunkSize = 1000;
constexpr int kMaximumChunkSize = 250000;
constexpr int kChunkSizeStep = 5000;
constexpr int kDefaultChunkSize = 50000;
constexpr int kProgressIntervalMs = 50;  // how often the bar reads the running export's count

// A rounded panel of rows, as a grouped form shows its sections.
QFrame* formSection(QWidget* parent, QVBoxLayout*& rows) {
    auto* section = new QFrame(parent);
    section->setFrameShape(QFrame::StyledPanel);
    rows = new QVBoxLayout(section);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(10);
    return section;
}

QLabel* captionLabel(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Palette::captionFont());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::cssColor(color)));
    label->setWordWrap(true);
    return label;
}

// The view carries its own length, which is passed on so that no terminating null is needed.
QString formatText(ExportFormat format) {
    const std::string_view raw = rawValue(format);
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

}  // namespace

const QString ExportSplitSheetView::runKind = QStringLiteral("export");

// Keeps its own copy of the context and displayed rows, then wires the run machinery before
// building the two sections. From there a run goes performExport, startRun, the worker, finishRun.
// While it writes, the timer polls its row count, so the worker never has to touch a widget.
ExportSplitSheetView::ExportSplitSheetView(const SheetContext& context, QWidget* parent)
    : SheetDialog(Localization::text("export.title"), "square.and.arrow.up", parent), dataset_(context.dataset),
      filteredIndices_(context.displayedRows), context_(context) {
    setMinimumSize(520, 380);
    resize(560, 420);
    runs_ = new RunManager(this, {{runKind, 1}});
    // runExport reports its own failures; this is for anything that escapes it.
    connect(runs_, &RunManager::failed, this,
            [this](const QString&, const QString& message) { finishRun(ExportOutcome{.error = message}); });
    progressTimer_.setInterval(kProgressIntervalMs);
    connect(&progressTimer_, &QTimer::timeout, this, &ExportSplitSheetView::showProgress);
    // Closing the sheet stops the export; the destructor then waits for it.
    connect(this, &QDialog::finished, this, &ExportSplitSheetView::cancelRun);

    QVBoxLayout* content = contentLayout();
    content->setContentsMargins(16, 16, 16, 8);
    content->setSpacing(16);
    content->addWidget(buildOptionsSection());
    content->addWidget(buildActionSection());
    content->addStretch(1);
}

// Cancelling first matters: shutdown() waits for the worker, and without the cancel it would wait
// for the whole export. Both must happen here, while `progress_` and `request_` still exist; the
// manager is a child object and would otherwise be destroyed only after those members.
ExportSplitSheetView::~ExportSplitSheetView() {
    cancelRun();
    runs_->shutdown();
}

// Creates the option widgets that startRun() later reads. They share one parent frame, so
// setRunning() can disable them all in one call.
QWidget* ExportSplitSheetView::buildOptionsSection() {
    QVBoxLayout* rows = nullptr;
    QFrame* section = formSection(this, rows);
    optionsSection_ = section;

    // Format: a segmented picker, one button per format in declaration order.
    auto* formatRow = new QHBoxLayout();
    formatRow->addWidget(new QLabel(Localization::text("export.format"), section));
    formatRow->addStretch(1);
    formatGroup_ = new QButtonGroup(this);
    auto* segments = new QHBoxLayout();
    segments->setSpacing(0);
    for (std::size_t i = 0; i < kAllExportFormats.size(); ++i) {
        auto* segment = new QPushButton(formatText(kAllExportFormats[i]), section);
        segment->setCheckable(true);
        // Push buttons in a dialog are auto-default, so Enter on a focused segment would press it
        // instead of "Export".
        segment->setAutoDefault(false);
        // One segment is checked from the start and the group is exclusive by default, so
        // checkedId() has a valid id to give selectedFormat().
        segment->setChecked(i == 0);
        // The id is the format's index in kAllExportFormats; selectedFormat() indexes the array
        // with it, so the two must stay in step.
        formatGroup_->addButton(segment, static_cast<int>(i));
        segments->addWidget(segment);
    }
    formatRow->addLayout(segments);
    rows->addLayout(formatRow);

    // Formula protection, with what it does written under it.
    auto* protection = new QVBoxLayout();
    protection->setSpacing(2);
    protectionToggle_ = new QCheckBox(Localization::text("export.formula_protection"), section);
    protectionToggle_->setChecked(true);
    protection->addWidget(protectionToggle_);
    QLabel* description =
        captionLabel(Localization::text("export.formula_protection_desc"), Palette::secondaryText(), section);
    // Lines the text up with the checkbox's label: a 16-pixel indicator with 6 pixels of spacing
    // indents it by 22.
    description->setIndent(style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
    protection->addWidget(description);
    rows->addLayout(protection);

    // Only the columns the table shows are written, in its order, unless this asks for all.
    hiddenColumnsToggle_ = new QCheckBox(QStringLiteral("Include hidden columns"), section);
    hiddenColumnsToggle_->setObjectName(QStringLiteral("includeHiddenColumns"));
    // The checkbox exists even when it isn't shown. It is then unchecked, so exportedColumns() can
    // read it without a special case.
    hiddenColumnsToggle_->setVisible(!context_.hiddenColumns.empty());
    rows->addWidget(hiddenColumnsToggle_);

    splitToggle_ = new QCheckBox(Localization::text("export.split_toggle"), section);
    rows->addWidget(splitToggle_);

    // Rows per chunk file, only while splitting.
    chunkRow_ = new QWidget(section);
    auto* chunkLayout = new QHBoxLayout(chunkRow_);
    chunkLayout->setContentsMargins(0, 0, 0, 0);
    chunkLayout->addWidget(new QLabel(Localization::text("export.chunk_size"), chunkRow_));
    chunkLayout->addStretch(1);
    chunkSize_ = new QSpinBox(chunkRow_);
    // The range has to come before the value: a spin box starts with 0 to 99, and setting 50,000
    // first would be clamped to 99.
    chunkSize_->setRange(kMinimumChunkSize, kMaximumChunkSize);
    chunkSize_->setSingleStep(kChunkSizeStep);
    chunkSize_->setValue(kDefaultChunkSize);
    chunkSize_->setGroupSeparatorShown(true);
    chunkSize_->setAlignment(Qt::AlignRight);
    chunkSize_->setFont(Palette::monospacedDigitFont());
    chunkSize_->setMinimumWidth(110);
    chunkLayout->addWidget(chunkSize_);
    // toggled() fires only on a change, so the starting state is set by hand to match the
    // unchecked split box.
    chunkRow_->setVisible(false);
    connect(splitToggle_, &QCheckBox::toggled, chunkRow_, &QWidget::setVisible);
    rows->addWidget(chunkRow_);
    return section;
}

// Creates the widgets that setRunning(), setMessages() and showProgress() drive. The progress row
// and both messages start hidden and take no room in the layout until needed.
QWidget* ExportSplitSheetView::buildActionSection() {
    QVBoxLayout* rows = nullptr;
    QFrame* section = formSection(this, rows);

    auto* runRow = new QHBoxLayout();
    const auto rowCount = static_cast<std::int64_t>(filteredIndices_.size());
    // Written once, because the rows to export are fixed when the sheet is constructed.
    auto* count = new QLabel(QStringLiteral("Rows to export: ") + NumberFormatting::formatCount(rowCount), section);
    count->setFont(Palette::captionFont());
    count->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::cssColor(Palette::secondaryText())));
    runRow->addWidget(count);
    runRow->addStretch(1);
    runButton_ = new QPushButton(Localization::text("export.run"), section);
    runButton_->setDefault(true);
    // Without a dataset the button stays off for good: setRunning() is the only other place that
    // enables it, and no run can start.
    runButton_->setEnabled(dataset_ != nullptr);
    connect(runButton_, &QPushButton::clicked, this, &ExportSplitSheetView::performExport);
    runRow->addWidget(runButton_);
    rows->addLayout(runRow);

    progressRow_ = new QWidget(section);
    auto* progressLayout = new QHBoxLayout(progressRow_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressBar_ = new QProgressBar(progressRow_);
    progressLayout->addWidget(progressBar_, 1);
    cancelButton_ = new QPushButton(Localization::text("export.cancel"), progressRow_);
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, &ExportSplitSheetView::cancelRun);
    progressLayout->addWidget(cancelButton_);
    progressRow_->setVisible(false);
    rows->addWidget(progressRow_);

    statusLabel_ = captionLabel(QString(), Palette::teal(), section);
    errorLabel_ = captionLabel(QString(), Palette::red(), section);
    for (QLabel* message : {statusLabel_, errorLabel_}) {
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        message->setVisible(false);
        rows->addWidget(message);
    }
    return section;
}

// An absent text hides its label, so passing none for both clears the area. After a run at most
// one shows, since successMessage() gives nothing when there is an error.
void ExportSplitSheetView::setMessages(const std::optional<QString>& status, const std::optional<QString>& error) {
    statusLabel_->setText(status.value_or(QString()));
    statusLabel_->setVisible(status.has_value());
    errorLabel_->setText(error.value_or(QString()));
    errorLabel_->setVisible(error.has_value());
}

std::optional<std::vector<std::int64_t>> ExportSplitSheetView::exportedColumns() const {
    return context_.shownColumns(hiddenColumnsToggle_->isChecked());
}

ExportFormat ExportSplitSheetView::selectedFormat() const {
    return kAllExportFormats[static_cast<std::size_t>(formatGroup_->checkedId())];
}

// Only finds the destination; startRun() does the rest. A set chooser answers at once, so the run
// begins before this returns. The file dialogs open without blocking, so the run begins later from
// their callback, or not at all if the user cancels.
void ExportSplitSheetView::performExport() {
    if (!dataset_ || isExporting()) return;
    setMessages(std::nullopt, std::nullopt);
    const bool split = splitToggle_->isChecked();
    const ExportFormat format = selectedFormat();
    // The empty name tells a chooser that a folder is wanted.
    const QString proposedName = split ? QString() : proposedExportFileName(dataset_->fileName, format);
    if (chooser_) {
        const QString path = chooser_(proposedName);
        if (!path.isEmpty()) startRun(path);
        return;
    }
    // Start where the data file lives; the sample has no folder of its own.
    const QString startFolder =
        dataset_->fileURL ? QFileInfo(QString::fromStdString(*dataset_->fileURL)).absolutePath() : QDir::homePath();
    // The dialog is the sheet's child, so its answer never arrives after the sheet is gone.
    const DestinationChosen chosen = [this](const QString& path) { startRun(path); };
    if (split) {
        chooseExportFolder(this, startFolder, chosen);
    } else {
        chooseExportFile(this, startFolder, proposedName, format, chosen);
    }
}

// Freezes the sheet's options into `request_` and hands a copy to the worker. Progress and the
// final message read `request_` too, so they describe the run that was started rather than the
// current state of the widgets.
void ExportSplitSheetView::startRun(const QString& destination) {
    // Checked again here because time passes between performExport()'s own check and the answer
    // from a dialog.
    if (isExporting()) return;
    request_ = ExportRequest{
        .dataset = dataset_,
        .rows = filteredIndices_,
        .destination = QFile::encodeName(destination).toStdString(),
        .split = splitToggle_->isChecked(),
        .baseName = exportBaseName(dataset_->fileName),
        .chunkSize = chunkSize_->value(),
        .format = selectedFormat(),
        .formulaProtection = protectionToggle_->isChecked(),
        .columns = exportedColumns(),
    };
    // Shared by sheet and worker: the worker holds its own reference, so finishRun() can drop this
    // one freely. Being non-null is also what marks the sheet as exporting.
    progress_ = std::make_shared<ExportProgress>();
    // Attached before the run starts, so even the first block passes the gate.
    progress_->setAfterBlock([ticket = RunTicket(runKind)] { ticket.pass(RunGate::Stage::step); });
    // Must follow both assignments above: it sizes the bar from `request_`, and showProgress()
    // does nothing while `progress_` is null.
    setRunning(true);
    // One run at a time (the options and "Export" are disabled until it is back), so no result
    // can be stale; a closed sheet's manager applies nothing.
    runs_->start(
        runKind, QStringLiteral("export the rows"),
        [progress = progress_, request = request_] { return runExport(request, *progress); },
        [this](const ExportOutcome& outcome) { finishRun(outcome); });
}

// Every run ends here, whether written, cancelled or failed. The progress is dropped first and the
// signal sent last, so a listener finds isExporting() false, the options enabled and the message
// in place, and may start another run.
void ExportSplitSheetView::finishRun(const ExportOutcome& outcome) {
    progress_.reset();
    setRunning(false);
    setMessages(successMessage(request_, outcome), outcome.error);
    emit exportFinished();
}

// Reached from the Cancel button, from closing the sheet and from the destructor, so it must do
// nothing when idle. It only asks: `progress_` stays set, and the sheet counts as exporting until
// finishRun() gets the outcome.
void ExportSplitSheetView::cancelRun() {
    if (!progress_) return;
    progress_->cancel();
    cancelButton_->setEnabled(false);  // the worker stops within one block of rows and reports back
}

void ExportSplitSheetView::showProgress() {
    if (!progress_) return;
    const auto total = static_cast<std::int64_t>(request_.rows.size());
    // Capped so that the bar and its text cannot go past the total.
    const std::int64_t written = std::min(progress_->rowsWritten(), total);
    // The bar counts rows; a count past its int range is scaled down.
    const int maximum = progressBar_->maximum();
    // With 50,000 of 200,000 rows and a maximum of 200,000 this gives 0.25 * 200,000 = 50,000.
    // With 1.5 of 3 billion rows the maximum is INT_MAX and the bar stands at half of it. The test
    // for zero avoids dividing 0 by 0 on an empty selection.
    progressBar_->setValue(
        total == 0 ? 0 : static_cast<int>(static_cast<double>(written) / static_cast<double>(total) * maximum));
    progressBar_->setFormat(Localization::format(
        "export.progress", {NumberFormatting::formatCount(written), NumberFormatting::formatCount(total)}));
}

// Switches the widgets between idle and running. startRun() and finishRun() call it in pairs.
void ExportSplitSheetView::setRunning(bool running) {
    if (running) {
        // Set while the bar is hidden: it then paints once with the layout instead of at once.
        const auto total = static_cast<std::int64_t>(request_.rows.size());
        // The lower bound of 1 keeps an empty export from giving the range 0 to 0, which Qt draws
        // as an endless busy bar.
        progressBar_->setRange(0, static_cast<int>(std::clamp<std::int64_t>(total, 1, INT_MAX)));
        showProgress();
        progressTimer_.start();
    } else {
        progressTimer_.stop();
    }
    optionsSection_->setEnabled(!running);
    runButton_->setEnabled(!running);
    // Also brings back the button that cancelRun() disabled during an earlier run.
    cancelButton_->setEnabled(running);
    progressRow_->setVisible(running);
}
