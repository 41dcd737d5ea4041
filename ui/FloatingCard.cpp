/*
 * Draws a floating card from the back to the front: the shadow as filled, translucent rounded
 * rectangles, then the card over their middle.
 */
#include "ui/FloatingCard.h"

#include <QPainter>

#include "ui/Palette.h"

void paintFloatingCard(QPainter& painter, const QRectF& card, const FloatingCardStyle& style) {
    // A soft shadow: stacked rings that fade outwards.
    painter.setPen(Qt::NoPen);
    const int rings = style.shadowRadius;
    // The largest ring comes first and the smaller ones add to it, so the shadow darkens towards
    // the card. With 8 rings and an opacity of 0.16 the alphas rise from about 0.004 to 0.036 and
    // add up to 0.16. A radius of 0 skips the loop, and with it the division by `rings`.
    for (int ring = rings; ring >= 1; --ring) {
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(static_cast<float>(style.shadowOpacity / rings * (1.0 - ring / (rings + 1.0)) * 2.0));
        painter.setBrush(shadow);
        const qreal grow = ring;
        painter.drawRoundedRect(card.translated(0, style.shadowOffset).adjusted(-grow, -grow, grow, grow),
                                style.cornerRadius + grow, style.cornerRadius + grow);
    }

    QColor material = Palette::textBackground();
    material.setAlphaF(0.96f);
    QColor outline = Palette::primaryText();
    outline.setAlphaF(0.12f);
    painter.setBrush(material);
    painter.setPen(QPen(outline, 0.75));
    painter.drawRoundedRect(card, style.cornerRadius, style.cornerRadius);
}
