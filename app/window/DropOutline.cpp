// A rounded rectangle (radius 12) inset 8 points, stroked 3 points wide with dashes of 8.
#include "app/window/DropOutline.h"

#include <QPainter>

#include "ui/Palette.h"

DropOutline::DropOutline(QWidget* parent) : CoveringOverlay(parent) {
    setObjectName(QStringLiteral("dropOutline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DropOutline::paintEvent(QPaintEvent*) {
    constexpr qreal kLineWidth = 3;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Palette::teal(), kLineWidth);
    // Dash lengths are in units of the line width: 8 points on, 8 points off.
    pen.setDashPattern({8 / kLineWidth, 8 / kLineWidth});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(8, 8, -8, -8), 12, 12);
}
