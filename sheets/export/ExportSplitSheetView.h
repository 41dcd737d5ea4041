// ExportSplitSheetView: the sheet that writes the displayed rows, in display order, to one CSV or
// JSON Lines file or to a folder of numbered chunk files, with formula protection on by default.
// The export runs on the sheet's own pool, one run at a time, with a progress bar and a Cancel
// button; closing the sheet cancels it. A cancelled single file leaves its destination as it was;
// a cancelled split keeps the chunk files it completed and reports them.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "sheets/export/ExportRun.h"
#include "ui/SheetContext.h"
#include "ui/SheetDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class RunManager;

class ExportSplitSheetView : public SheetDialog {
    Q_OBJECT
public:
    // Answers the sheet's request for a destination instead of the file dialogs: `proposedName` is
    // the name a save dialog would offer, or empty when a folder is asked for. An empty answer is
    // a cancelled dialog.
    using DestinationChooser = std::function<QString(const QString& proposedName)>;

    // The context's displayed rows, filtered and sorted, are the rows to write, in that order.
    ExportSplitSheetView(const SheetContext& context, QWidget* parent);
    // Cancels a running export and waits for it.
    ~ExportSplitSheetView() override;

    const RowSelection& filteredIndices() const { return filteredIndices_; }
    // The columns an export writes, in the table's order: the shown ones, or every one when
    // "Include hidden columns" is on; none when that is every column in file order.
    std::optional<std::vector<std::int64_t>> exportedColumns() const;
    void setDestinationChooser(DestinationChooser chooser) { chooser_ = std::move(chooser); }
    // The kind under which an export passes the RunGate: at its start, after each block it
    // writes (Stage::step) and when it is done.
    static const QString runKind;
    bool isExporting() const { return progress_ != nullptr; }

public slots:
    // Clears both messages, asks for the destination and starts writing in the background.
    void performExport();

signals:
    // A run ended (written, cancelled or failed) and its message is shown.
    void exportFinished();

private:
    QWidget* buildOptionsSection();
    QWidget* buildActionSection();
    ExportFormat selectedFormat() const;
    void setMessages(const std::optional<QString>& status, const std::optional<QString>& error);
    void startRun(const QString& destination);
    void finishRun(const ExportOutcome& outcome);
    void cancelRun();
    void showProgress();
    void setRunning(bool running);

    DatasetPtr dataset_;            // the rows' dataset
    RowSelection filteredIndices_;  // the rows to write, in order
    SheetContext context_;          // the window's columns: their order and the hidden ones
    DestinationChooser chooser_;    // replaces the dialogs when set

    QWidget* optionsSection_ = nullptr;    // disabled while a run writes
    QButtonGroup* formatGroup_ = nullptr;  // CSV | JSONL, id = position in kAllExportFormats
    QCheckBox* protectionToggle_ = nullptr;
    QCheckBox* splitToggle_ = nullptr;
    QCheckBox* hiddenColumnsToggle_ = nullptr;  // shown only when the table hides columns
    QWidget* chunkRow_ = nullptr;               // shown only while splitting
    QSpinBox* chunkSize_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QWidget* progressRow_ = nullptr;  // shown only while a run writes
    QProgressBar* progressBar_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QLabel* statusLabel_ = nullptr;  // the last success, teal
    QLabel* errorLabel_ = nullptr;   // the last failure, red

    RunManager* runs_ = nullptr;                // the one thread an export runs on; a child
    QTimer progressTimer_;                      // reads the running export's row count
    std::shared_ptr<ExportProgress> progress_;  // the running export's, or null when idle
    ExportRequest request_;                     // the running or last run
};
