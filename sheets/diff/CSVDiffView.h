// CSVDiffView: the sheet that compares a baseline file with a comparison file by a key column.
// It receives the window's dataset (or none), loads its own files, runs the comparison and shows
// the counts, a proportion bar and the list of added, removed and modified keys, filterable by
// kind.
//
// Loads and comparisons run on the sheet's own thread pools (a RunManager). Each request gets a
// ticket of its kind of task (baseline load, comparison load, comparison run); a result is
// applied only when it belongs to the newest request of its kind, so a slow older task never
// overwrites a newer one. Closing the sheet drops the queued tasks and waits for the running
// ones, and nothing is applied to a closed sheet.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "sheets/diff/DiffListing.h"
#include "ui/SheetContext.h"
#include "ui/SheetDialog.h"

class DiffFileColumn;
class DiffItemListModel;
class DiffProportionBar;
class DiffSummaryPill;
class QComboBox;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class RunManager;
enum class DiffSegmentKind;

class CSVDiffView : public SheetDialog {
    Q_OBJECT
public:
    enum class Side { baseline, comparison };
    enum class Task { loadBaseline, loadComparison, compare };

    // Asks the user for a file for `side` and calls `chosen` with its path; a cancelled choice
    // calls nothing. The default chooser is the open dialog.
    using FileChooser = std::function<void(Side side, std::function<void(const QString& path)> chosen)>;

    // The context's dataset (the window's, or null) is offered as the baseline, as the window
    // shows it: when a search or column filters leave out rows, only the rows shown are compared,
    // and the sheet says which filters apply.
    CSVDiffView(const SheetContext& context, QWidget* parent);
    ~CSVDiffView() override;

    // Starts a comparison of the baseline and the comparison when both are set and no file is
    // loading; its result replaces the shown one and clears the filter.
    void runDiff();

    void setFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }

    // ---- State, as the widgets show it ----
    const DatasetPtr& leftDataset() const { return leftDataset_; }
    const DatasetPtr& rightDataset() const { return rightDataset_; }
    const QString& selectedKeyColumn() const { return selectedKeyColumn_; }
    // The last comparison result, or null.
    const CSVDiffResult* diffResult() const { return listing_ ? &listing_->result : nullptr; }
    std::optional<DiffRowKind> filterKind() const { return filterKind_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // Whether the baseline is the window's dataset with only the rows its filters leave.
    bool comparesShownRows() const;
    // Whether any load or comparison task of this sheet is queued or running.
    bool isBusy() const;
    // The newest generation number handed out for `task`.
    std::uint64_t generation(Task task) const;
    // The kind under which the runs of `task` pass the RunGate ("diff.baseline",
    // "diff.comparison", "diff.compare").
    static QString runKind(Task task);

signals:
    // Emitted whenever a task's result has been applied or dropped and no task is left.
    void idle();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct LoadOutcome {
        DatasetPtr dataset;  // null on failure
        QString error;       // the failure's description
    };
    struct RunOutcome {
        std::shared_ptr<const DiffListing> listing;  // null on failure
        QString error;                               // e.g. running out of memory
    };

    void buildLayout();
    void chooseFile(Side side);
    void loadFile(Side side, const QString& path);
    void applyLoad(Side side, LoadOutcome outcome);
    void useCurrentDataset();
    void applyRun(RunOutcome outcome);
    void setFilterKind(std::optional<DiffRowKind> kind);
    void toggleFilter(DiffRowKind kind);
    void segmentClicked(DiffSegmentKind segment);
    void selectKeyColumn(int index);
    bool isLoading(Side side) const;
    bool canRun() const;
    void updateSelection();
    void updateResult();
    void updateFilter();

    // Runs `work` on a pool as the newest `task`; `apply` gets its result on the GUI thread,
    // unless a newer request of the same task has been made meanwhile.
    template <typename Work, typename Apply>
    void startTask(Task task, Work work, Apply apply);

    // ---- Inputs and state ----
    const DatasetPtr currentDataset_;             // the window's dataset when the sheet opened
    const RowSelection currentRows_;              // the rows the window showed then
    const QStringList currentFilters_;            // what chose them; empty: every row
    DatasetPtr leftDataset_;                      // the baseline
    DatasetPtr rightDataset_;                     // the comparison
    QString selectedKeyColumn_;                   // empty: the engine picks the key
    std::shared_ptr<const DiffListing> listing_;  // the last result, indexed for the list
    std::optional<DiffRowKind> filterKind_;       // when set, only this kind is listed
    std::optional<QString> errorMessage_;         // the last load error
    std::array<bool, 2> loading_{};               // per Side: a load is in flight
    bool appeared_ = false;

    // ---- Background work ----
    FileChooser fileChooser_;
    RunManager* runs_ = nullptr;  // the pools, the newest request per task and the tasks in flight; a child

    // ---- Widgets (owned by the dialog) ----
    DiffFileColumn* baselineColumn_ = nullptr;
    DiffFileColumn* comparisonColumn_ = nullptr;
    QWidget* keyPicker_ = nullptr;
    QComboBox* keyCombo_ = nullptr;
    QPushButton* runButton_ = nullptr;
    QProgressBar* runBusy_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* baselineRowsLabel_ = nullptr;  // which of the window's rows the baseline holds
    QWidget* resultArea_ = nullptr;
    QWidget* emptySpace_ = nullptr;
    std::array<DiffSummaryPill*, 3> pills_{};  // added, removed, modified
    QLabel* unchangedLabel_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    DiffProportionBar* bar_ = nullptr;
    QListView* list_ = nullptr;
    DiffItemListModel* model_ = nullptr;
};
