// InspectorCard: the rounded card the inspector's painted sections sit on, with the tooltip that
// belongs to it. Subclasses paint their content inside the 10-point inset.
#pragma once

#include <QWidget>

#include "app/inspector/InspectorTooltip.h"

class InspectorCard : public QWidget {
    Q_OBJECT
public:
    // `restingOrder` and `raisedOrder` rank the card among its neighbours without and with its
    // tooltip; the tooltip is raised above every card while it shows.
    InspectorCard(int restingOrder, int raisedOrder, QWidget* parent);

    // The tooltip overlay, created on first use as a sibling of the card.
    InspectorTooltip* tooltip();
    bool isTooltipShown() const { return tooltip_ && tooltip_->isPresented(); }
    int stackingOrder() const { return isTooltipShown() ? raisedOrder_ : restingOrder_; }

protected:
    static constexpr int inset = 10;  // content inset from the card's edge

    // Draws the content inside `content` (widget coordinates, already inset).
    virtual void paintContent(QPainter& painter, const QRectF& content) = 0;
    QRectF contentRect() const;
    // The faint accent wash behind the hovered row or bar; transparent for the others.
    static QColor hoverBackdrop(bool isHovered);

    void showTooltip(const InspectorTooltipContent& content, int offsetUp);
    void hideTooltip(bool animated);

    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int restingOrder_;                     // stacking rank at rest
    int raisedOrder_;                      // stacking rank while the tooltip shows
    InspectorTooltip* tooltip_ = nullptr;  // owned by the parent widget
};
