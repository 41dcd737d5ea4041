// FilterPopover: the small dialog that makes or edits one column filter: the operators the
// column's type offers, and the value (two for "between"; for "one of", values separated by
// commas). Apply is enabled only for a filter the column accepts.
#pragma once

#include <QDialog>
#include <optional>

#include "engine/core/TabularDataset.h"
#include "engine/operations/ColumnFilter.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class FilterPopover : public QDialog {
    Q_OBJECT
public:
    // Starts from `initial` (its column must be a column of `dataset`).
    FilterPopover(const TabularDataset& dataset, const ColumnFilter& initial, QWidget* parent = nullptr);

    // The filter as the fields say now; nothing when the column cannot take it.
    std::optional<ColumnFilter> filter() const;

private:
    void updateFields();

    ColumnType type_;
    std::int64_t column_;
    std::vector<FilterOperator> operators_;
    QComboBox* operator_;
    QLineEdit* value_;
    QLineEdit* upperValue_;
    QPushButton* apply_;
};
