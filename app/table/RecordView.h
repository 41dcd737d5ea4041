// RecordView: one row of the table as a list of name/value pairs, beside the table. Values show
// their full text: long and multi-line text wraps, JSON objects and arrays are pretty-printed,
// and each value has a copy button. Previous and next walk the displayed rows in their shown
// order; the view asks the table to follow.
//
//     record->showRecord(dataset, displayedRows, 41);   // the 42nd row on show
#pragma once

#include <QWidget>
#include <cstdint>

#include "engine/core/RowSelection.h"
#include "engine/core/TabularDataset.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

class RecordView : public QWidget {
    Q_OBJECT
public:
    explicit RecordView(QWidget* parent = nullptr);

    // Shows the row at display position `position` of `rows` (clamped to the list) and shows
    // the panel; an empty list hides it.
    void showRecord(DatasetPtr dataset, RowSelection rows, std::int64_t position);
    // The display position shown, or -1 when none.
    std::int64_t position() const { return position_; }
    // The text shown for a cell: JSON objects and arrays indented, anything else as stored.
    static QString displayText(const std::string& cell);

    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    // The value label of dataset column `column`, or null (for tests and the copy buttons).
    QLabel* valueLabel(int column) const;

signals:
    // The shown row moved to display position `position` through previous or next.
    void positionChanged(std::int64_t position);
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void step(int delta);
    void fill();

    DatasetPtr dataset_;
    RowSelection rows_;
    std::int64_t position_ = -1;
    QLabel* title_ = nullptr;  // "Row N of M"
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QWidget* fields_ = nullptr;  // the name/value pairs, rebuilt per row
    QVBoxLayout* fieldsLayout_ = nullptr;
    std::vector<QLabel*> values_;  // value label per dataset column
};
