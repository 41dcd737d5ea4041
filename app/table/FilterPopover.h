// FilterPopover: the small dialog that makes or edits one column filter: the operators the
// column's type offers, and the value (two for "between"; for "one of", values separated by
// commas). Apply is enabled only for a filter the column accepts.
//
// For "one of", a popover given a value counter counts the column's values in the background;
// when there are at most kChecklistLimit of them, a searchable checklist of the values with their
// counts replaces the typed list. More values keep the typed list.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnFilter.h"
#include "engine/operations/ColumnValueCounts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class RunManager;

class FilterPopover : public QDialog {
    Q_OBJECT
public:
    // Distinct values up to which "one of" offers a checklist.
    static constexpr std::size_t kChecklistLimit = 1000;
    // Counts the column's values (on a worker thread): nothing when there are more than the limit.
    using ValueCounter = std::function<std::optional<std::vector<ValueCount>>()>;

    // Starts from `initial` (its column must be a column of `dataset`).
    FilterPopover(const TabularDataset& dataset, const ColumnFilter& initial, QWidget* parent = nullptr);
    ~FilterPopover() override;

    // The values "one of" offers, counted when that operator is first chosen.
    void setValueCounter(ValueCounter counter);

    // The filter as the fields say now; nothing when the column cannot take it.
    std::optional<ColumnFilter> filter() const;

signals:
    void valuesCounted();  // the count came back: the checklist shows, or the typed list stays

private:
    enum class Values { notCounted, counting, listed, tooMany };

    void updateFields();
    void countValues();
    void showValues(const std::optional<std::vector<ValueCount>>& values);
    void filterChecklist(const QString& text);
    // The values the typed list names now: the initial ones until the list is edited.
    std::vector<std::string> typedValues() const;

    ColumnType type_;
    std::int64_t column_;
    std::vector<FilterOperator> operators_;
    std::vector<std::string> initialValues_;  // "one of"'s values at the start
    QString initialText_;                     // the value field's text at the start
    QComboBox* operator_;
    QLineEdit* value_;
    QLineEdit* upperValue_;
    QPushButton* apply_;
    QWidget* checklist_;      // the search field and the list of values with their counts
    QLineEdit* valueSearch_;  // narrows the list
    QTreeWidget* valueList_;  // one checkable item per value; the value itself in Qt::UserRole
    QLabel* countingLabel_;   // "Counting values…" while the count runs
    ValueCounter counter_;    // null: no checklist
    Values values_ = Values::notCounted;
    RunManager* runs_ = nullptr;  // the count's run; a child
};
