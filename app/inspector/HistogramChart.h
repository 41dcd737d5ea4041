// HistogramChart: the inspector card with the numeric histogram of the column: one bar per bin,
// the outer bounds below, and a tooltip for the bin under the pointer. A click on a bar asks for
// a filter to its range (Alt: to everything outside it); its context menu offers both.
#pragma once

#include <optional>

#include "app/inspector/InspectorCard.h"
#include "app/inspector/InspectorHoverFade.h"
#include "engine/operations/ColumnStats.h"

class HistogramChart : public InspectorCard {
    Q_OBJECT
public:
    explicit HistogramChart(QWidget* parent);

    // Shows new statistics; the hovered bin id stays (a bin that is gone shows no tooltip).
    void setStats(const ColumnStats& stats);
    // Forgets the hovered bin at once, without animation.
    void clearHover();

    std::optional<std::int64_t> hoveredBinID() const { return hovered_; }
    QString headerCountText() const;  // e.g. "8 bins"
    QString lowerAxisText() const;    // formatNumber of the first bin's lower bound
    QString upperAxisText() const;    // formatNumber of the last bin's upper bound
    QRectF barArea() const;           // the pointer-tracking area, widget coordinates
    QRectF barRect(int bin) const;    // bin `bin`'s bar, widget coordinates

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

signals:
    // A click on a bar: filter to its range, or with Alt held (or "Exclude This Range"), exclude it.
    void binClicked(const HistogramBin& bin, bool exclude);

protected:
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(std::optional<std::int64_t> binID, int durationMs);
    std::optional<std::size_t> binAt(QPointF position) const;  // the bin whose slot holds `position`
    void updateTooltip();
    qreal barWidth() const;

    ColumnStats stats_;                     // the shown statistics
    std::optional<std::int64_t> hovered_;   // id of the bin under the pointer
    std::optional<std::int64_t> previous_;  // hover state the fade comes from
    InspectorHoverFade fade_;               // hover transition
};
