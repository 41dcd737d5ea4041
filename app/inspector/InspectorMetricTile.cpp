/*
 * Paints a caption over a single-line value on a rounded background. The size hint and the
 * painting both derive from the two font helpers and the shared inset and gap, so the reserved
 * height matches what is drawn. A new value costs only a repaint, since the hints depend on the
 * fonts and not on the text.
 */
#include "app/inspector/InspectorMetricTile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/Palette.h"

namespace {
constexpr qreal inset = 8;
constexpr qreal gap = 3;

QFont titleFont() { return Palette::caption2Font(); }
QFont valueFont() { return Palette::calloutFont(QFont::DemiBold, true); }
}  // namespace

InspectorMetricTile::InspectorMetricTile(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InspectorMetricTile::setValue(const QString& value) {
    value_ = value;
    update();
}

QSize InspectorMetricTile::sizeHint() const {
    const qreal height = 2 * inset + QFontMetricsF(titleFont()).height() + gap + QFontMetricsF(valueFont()).height();
    return {100, static_cast<int>(std::ceil(height))};
}

// The narrowest tile is 10 + 2 * 8 = 26 wide, while the height stays that of the size hint, so
// only the width may give way.
QSize InspectorMetricTile::minimumSizeHint() const { return {10 + 2 * static_cast<int>(inset), sizeHint().height()}; }

void InspectorMetricTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::textBackground());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);

    const QRectF content = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const qreal titleHeight = QFontMetricsF(titleFont()).height();
    painter.setFont(titleFont());
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRectF(content.left(), content.top(), content.width(), titleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont()).elidedText(title_, Qt::ElideRight, content.width()));

    // Shrink the value down to 80 % before cutting it.
    QFont font = valueFont();
    const qreal fullSize = font.pixelSize();
    const qreal natural = QFontMetricsF(font).horizontalAdvance(value_);
    // With 84 of room, a value 96 wide gives a scale of 0.875, so a 20 px font drops to 17 px. One
    // 120 wide would need 0.7, is held at 0.8 and is then elided.
    if (natural > content.width() && natural > 0) {
        const qreal scale = std::max(content.width() / natural, 0.8);
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(fullSize * scale))));
    }
    // Measured with the unshrunk font, so a smaller value stays centred in the same band.
    const QRectF valueRect(content.left(), content.top() + titleHeight + gap, content.width(),
                           QFontMetricsF(valueFont()).height());
    painter.setFont(font);
    painter.setPen(Palette::primaryText());
    painter.drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(value_, Qt::ElideRight, content.width()));
}
