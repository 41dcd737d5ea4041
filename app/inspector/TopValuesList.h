// TopValuesList: the inspector card with the column's most frequent values, each with its count,
// share and a bar scaled to the most frequent one, and a tooltip for the hovered value. A click
// on a value asks for a filter to it (Alt: to everything else).
#pragma once

#include <optional>

#include "app/inspector/InspectorCard.h"
#include "app/inspector/InspectorHoverFade.h"
#include "engine/operations/ColumnStats.h"

class TopValuesList : public InspectorCard {
    Q_OBJECT
public:
    explicit TopValuesList(QWidget* parent);

    // Shows new statistics; the hovered value stays (a value that is gone shows no tooltip).
    void setStats(const ColumnStats& stats);
    // Forgets the hovered value at once, without animation.
    void clearHover();

    std::optional<QString> hoveredTopValueID() const { return hovered_; }
    QRectF rowRect(int entry) const;     // the row of entry `entry`, widget coordinates
    QString countText(int entry) const;  // e.g. "12 (40.0%)"
    qreal barWidth(int entry) const;     // length of the entry's bar

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, const QRectF& content) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

signals:
    // A click on a value: filter to it, or with Alt held, exclude it.
    void valueClicked(const QString& value, bool exclude);

protected:
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(std::optional<QString> id);
    void updateTooltip();

    ColumnStats stats_;                // the shown statistics
    std::optional<QString> hovered_;   // id of the value under the pointer
    std::optional<QString> previous_;  // hover state the fade comes from
    InspectorHoverFade fade_;          // hover transition
};
