// DiffSummaryPill: one counter of the diff sheet's summary row, "Added: 1,204", in the caption
// semibold font and its kind's colour, on a capsule of that colour. The capsule is filled at
// 0.3 opacity while the list is filtered to the pill's kind and at 0.14 otherwise. Pressing the
// pill emits clicked(); the sheet decides what the filter becomes.
#pragma once

#include <QAbstractButton>
#include <cstdint>

#include "analysis/diff/DiffRowKind.h"

class DiffSummaryPill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal kFillOpacity = 0.14;
    static constexpr qreal kActiveFillOpacity = 0.3;

    DiffSummaryPill(DiffRowKind kind, QWidget* parent = nullptr);

    DiffRowKind kind() const { return kind_; }
    // Shows "title: count" with the count grouped in the user's locale.
    void setCount(std::int64_t count);
    // Whether the list is filtered to this pill's kind.
    void setActive(bool active);
    qreal fillOpacity() const { return active_ ? kActiveFillOpacity : kFillOpacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DiffRowKind kind_;
    bool active_ = false;
};
