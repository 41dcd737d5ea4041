// DiffProportionBar: the diff sheet's bar of added, modified, removed and unchanged keys, each a
// segment as wide as its share (at least 4 points), 2 points apart, 8 points high. The hovered
// segment is drawn at full opacity, the others at 0.35 (0.78 when none is hovered), with a short
// ease-out, and a floating tooltip names it: "Added  12 rows (0.6%)". Clicking a segment emits
// segmentClicked(); the sheet decides what the list filter becomes.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class DiffBarTooltip;
class QVariantAnimation;

enum class DiffSegmentKind { added, modified, removed, unchanged };

struct DiffBarSegment {
    DiffSegmentKind kind;
    std::int64_t count;
    qreal x;  // left edge
    qreal width;
};

// The shown segments for the counts (indexed by DiffSegmentKind) across `availableWidth`, in
// segment order; kinds with a count of 0 are left out.
std::vector<DiffBarSegment> layoutDiffBar(const std::array<std::int64_t, 4>& counts, qreal availableWidth);

class DiffProportionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 8;
    static constexpr int kTooltipRise = 34;  // the tooltip's top edge above the bar's

    explicit DiffProportionBar(QWidget* parent = nullptr);

    // The counts indexed by DiffSegmentKind; clears the hover.
    void setCounts(const std::array<std::int64_t, 4>& counts);
    std::vector<DiffBarSegment> segments() const;
    std::optional<DiffSegmentKind> hoveredSegment() const { return hovered_; }
    // The fill opacity a segment is drawn with once the hover animation has settled.
    qreal targetOpacity(DiffSegmentKind kind) const;
    // The floating tooltip, once the pointer has first entered a segment; null before.
    DiffBarTooltip* tooltip() const { return tooltip_; }

signals:
    void segmentClicked(DiffSegmentKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<DiffSegmentKind> segmentAt(qreal x) const;
    void setHovered(std::optional<DiffSegmentKind> kind);
    void showTooltip();

    std::array<std::int64_t, 4> counts_{};
    std::optional<DiffSegmentKind> hovered_;
    std::array<qreal, 4> opacity_{};     // as drawn now
    std::array<qreal, 4> fadeStart_{};   // as drawn when the running fade began
    QVariantAnimation* fade_ = nullptr;  // 0 → 1 over the hover change
    DiffBarTooltip* tooltip_ = nullptr;  // a child of the window, made on first hover
};
