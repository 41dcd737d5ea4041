// Painting the tinted rounded rectangle.
#include "services/TintedPanel.h"

#include <QPainter>
#include <QPainterPath>

TintedPanel::TintedPanel(const Style& style, QWidget* parent) : QWidget(parent), style_(style) {}

void TintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline straddles its path, so the path lies half a unit inside each edge to keep the
    // stroke within the widget: a panel 100 wide gets a path from 0.5 to 99.5.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = style_.tint;
    // Replaces whatever alpha the tint came with.
    fill.setAlphaF(static_cast<float>(style_.fillOpacity));
    QColor border = style_.tint;
    border.setAlphaF(static_cast<float>(style_.borderOpacity));
    painter.setPen(style_.borderOpacity > 0 ? QPen(border, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, style_.cornerRadius, style_.cornerRadius);
}
