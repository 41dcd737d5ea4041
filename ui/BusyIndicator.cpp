// The busy indicator: a quarter-turn arc advanced 30 degrees every 80 ms while busy.
#include "ui/BusyIndicator.h"

#include <QPainter>
#include <algorithm>

#include "ui/Palette.h"

BusyIndicator::BusyIndicator(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    setFixedSize(diameter, diameter);
    // sizePolicy() returns a copy, so the changed policy has to be set again to take effect.
    QSizePolicy keepPlace = sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    setSizePolicy(keepPlace);
    setToolTip(QStringLiteral("Working…"));
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Twelve ticks make one turn, 960 ms in all; the remainder keeps the angle between 0 and
        // 330.
        angle_ = (angle_ + 30) % 360;
        update();
    });
    hide();
}

void BusyIndicator::setBusy(bool busy) {
    // The timer itself is the busy state. Without this return, a repeated setBusy(true) would
    // restart the running interval.
    if (busy == isBusy()) return;
    if (busy) {
        timer_.start();
    } else {
        timer_.stop();
    }
    setVisible(busy);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, diameter_ / 8.0);
    // The pen is centred on the circle's line, so the circle is inset to keep the stroke inside
    // the widget. A diameter of 16 gives a pen of 2 and a circle 12 wide.
    const QRectF circle = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(Palette::separator(), pen));
    painter.drawEllipse(circle);
    painter.setPen(QPen(Palette::teal(), pen, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree, anticlockwise; the minus sign makes the arc turn
    // clockwise.
    painter.drawArc(circle, -angle_ * 16, 90 * 16);
}
