/*
 * Paints the rounded background, then hands the inset area to the subclass's paintContent. It also
 * keeps the tooltip attached to the card: created when first needed, moved along with the card,
 * and dismissed when the card hides.
 */
#include "app/inspector/InspectorCard.h"

#include <QPainter>

#include "ui/Palette.h"

InspectorCard::InspectorCard(int restingOrder, int raisedOrder, QWidget* parent)
    : QWidget(parent), restingOrder_(restingOrder), raisedOrder_(raisedOrder) {
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

InspectorTooltip* InspectorCard::tooltip() {
    // A child is clipped to its parent, so the tooltip belongs to the card's parent where there is
    // one and can reach past the card.
    if (!tooltip_) tooltip_ = new InspectorTooltip(parentWidget() ? parentWidget() : this);
    return tooltip_;
}

QRectF InspectorCard::contentRect() const { return QRectF(rect()).adjusted(inset, inset, -inset, -inset); }

void InspectorCard::showTooltip(const InspectorTooltipContent& content, int offsetUp) {
    tooltip()->present(content, geometry(), offsetUp);
}

void InspectorCard::hideTooltip(bool animated) {
    if (tooltip_) tooltip_->dismiss(animated);
}

void InspectorCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textBackground());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    paintContent(painter, contentRect());
}

void InspectorCard::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isTooltipShown()) tooltip_->follow(geometry());
}

void InspectorCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isTooltipShown()) tooltip_->follow(geometry());
}

void InspectorCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Needed because a sibling does not hide with the card.
    hideTooltip(false);
}

QColor InspectorCard::hoverBackdrop(bool isHovered) {
    QColor accent = Palette::accent();
    // Unhovered is the same accent at zero alpha, so a fade changes only the opacity.
    accent.setAlphaF(isHovered ? 0.1f : 0.0f);
    return accent;
}
