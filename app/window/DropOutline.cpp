// A rounded rectangle (radius 12) inset 8 points, stroked 3 points wide with dashes of 8.
#include "app/window/DropOutline.h"

#include <QPainter>

#include "ui/Palette.h"

DropOutline::DropOutline(QWidget* parent) : CoveringOverlay(parent) {
    setObjectName(QStringLiteral("dropOutline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF DropOutline::frameRect() const {
    QRectF area = rect();
    if (target_ && target_->isVisible())
        area = QRectF(QRect(target_->mapTo(parentWidget(), QPoint(0, 0)), target_->size()));
    return area.adjusted(8, 8, -8, -8);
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
    painter.drawRoundedRect(frameRect(), 12, 12);
}
