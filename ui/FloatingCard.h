// FloatingCard: the look of a card that floats over other content (the inspector's and the diff
// bar's tooltips): a soft shadow below it, then a rounded card in the regular material, outlined
// with the primary colour at 0.12 opacity.
#pragma once

#include <QRectF>

class QPainter;

struct FloatingCardStyle {
    qreal cornerRadius = 8;
    int shadowRadius = 8;        // how far the shadow spreads around the card
    qreal shadowOpacity = 0.16;  // black at the card's edge
    qreal shadowOffset = 3;      // the shadow lies this far below the card
};

// Paints the card's shadow and the card into `card`; the painter needs `shadowRadius` of room
// around it. Leaves the painter's pen and brush changed.
void paintFloatingCard(QPainter& painter, const QRectF& card, const FloatingCardStyle& style);
