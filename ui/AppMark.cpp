// Painting of the welcome mark: 84 × 84, corner radius 24, a 38-point white symbol in the centre.
#include "ui/AppMark.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "ui/Palette.h"

namespace {
constexpr int kSide = 84;
constexpr qreal kCornerRadius = 24;
constexpr int kSymbolSide = 38;

// The table symbol with its ellipsis badge, drawn in white into a kSymbolSide square at `origin`.
// Drawn rather than taken from the icon theme so the mark looks the same on every system.
void drawTableSymbol(QPainter& painter, QPointF origin) {
    const qreal side = kSymbolSide;
    const qreal stroke = 3;  // semibold at 38 points
    painter.save();
    painter.translate(origin);
    painter.setPen(QPen(Qt::white, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const QRectF table(stroke / 2, stroke / 2 + 2, side - stroke - 4, side * 0.74);
    painter.drawRoundedRect(table, 5, 5);
    const qreal rowHeight = table.height() / 3;
    painter.drawLine(QPointF(table.left(), table.top() + rowHeight), QPointF(table.right(), table.top() + rowHeight));
    painter.drawLine(QPointF(table.left(), table.top() + 2 * rowHeight),
                     QPointF(table.right(), table.top() + 2 * rowHeight));
    painter.drawLine(QPointF(table.left() + table.width() / 3, table.top()),
                     QPointF(table.left() + table.width() / 3, table.bottom()));
    painter.drawLine(QPointF(table.left() + 2 * table.width() / 3, table.top()),
                     QPointF(table.left() + 2 * table.width() / 3, table.bottom()));

    // The badge: a white disc over the lower trailing corner with three dots cut out of it.
    const qreal badge = side * 0.46;
    const QRectF disc(side - badge, side - badge, badge, badge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(disc);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    const qreal dot = badge * 0.16;
    for (int i = -1; i <= 1; ++i) {
        painter.drawEllipse(QPointF(disc.center().x() + i * dot * 1.9, disc.center().y()), dot / 2 + 0.4,
                            dot / 2 + 0.4);
    }
    painter.restore();
}
}  // namespace

AppMark::AppMark(QWidget* parent) : QWidget(parent) { setFixedSize(kSide, kSide); }

void AppMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintMark(painter, devicePixelRatioF());
}

QIcon AppMark::applicationIcon() {
    constexpr int kIconSide = 256;
    QImage image(kIconSide, kIconSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(qreal(kIconSide) / kSide, qreal(kIconSide) / kSide);
    paintMark(painter, qreal(kIconSide) / kSide);
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

void AppMark::paintMark(QPainter& painter, qreal pixelRatio) {
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(QPointF(0, 0), QPointF(kSide, kSide));
    QColor end = Palette::green();
    end.setAlphaF(0.85f);
    gradient.setColorAt(0, Palette::teal());
    gradient.setColorAt(1, end);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, kSide, kSide), kCornerRadius, kCornerRadius);

    // The symbol goes through its own layer so its cut-outs show the gradient, not a hole.
    QImage layer(QSize(kSymbolSide, kSymbolSide) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(pixelRatio);
    layer.fill(Qt::transparent);
    {
        QPainter symbolPainter(&layer);
        symbolPainter.setRenderHint(QPainter::Antialiasing);
        drawTableSymbol(symbolPainter, QPointF(0, 0));
    }
    const qreal offset = (kSide - kSymbolSide) / 2.0;
    painter.drawImage(QPointF(offset, offset), layer);
}
