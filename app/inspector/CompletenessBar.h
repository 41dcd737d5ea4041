// CompletenessBar: the inspector card that shows how many cells of the column are filled, as a
// teal (non-null) and an orange (null) segment, with a tooltip for the hovered segment.
#pragma once

#include <optional>

#include "app/inspector/InspectorCard.h"
#include "app/inspector/InspectorHoverFade.h"
#include "engine/operations/ColumnStats.h"

enum class CompletenessSegment { nonNull, null };

class CompletenessBar : public InspectorCard {
    Q_OBJECT
public:
    explicit CompletenessBar(QWidget* parent);

    // Shows new statistics; the hovered segment stays.
    void setStats(const ColumnStats& stats);
    // Forgets the hovered segment at once, without animation.
    void clearHover();

    std::optional<CompletenessSegment> hoveredSegment() const { return hovered_; }
    // The header's share text, e.g. "75.0% filled".
    QString filledText() const;
    // The segment's rectangle in widget coordinates; nothing when the segment is not shown.
    std::optional<QRectF> segmentRect(CompletenessSegment segment) const;

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF barRect() const;
    void setHovered(std::optional<CompletenessSegment> segment);
    void updateTooltip();

    ColumnStats stats_;                            // the shown statistics
    std::optional<CompletenessSegment> hovered_;   // segment under the pointer
    std::optional<CompletenessSegment> previous_;  // hover state the fade comes from
    InspectorHoverFade fade_;                      // hover transition
};
