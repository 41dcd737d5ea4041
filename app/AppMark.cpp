// Painting of the welcome mark: 84 × 84, corner radius 24, a 38-point white symbol in the centre.
#include "app/AppMark.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/Palette.h"
#include "app/SymbolIcon.h"

namespace {
// Paints a rounded square of fixed size with a diagonal gradient and lays a symbol, recoloured to
// one flat colour, over its middle. The widget keeps neither gradient nor symbol between paints;
// each paint event asks the palette and the icon again.
constexpr int kSide = 84;
constexpr qreal kCornerRadius = 24;
constexpr int kSymbolSide = 38;

// The icon drawn in one flat colour, keeping its shape (alpha) only.
QPixmap tinted(const QIcon& icon, int side, const QColor& color, qreal devicePixelRatio) {
    QPixmap pixmap = icon.pixmap(QSize(side, side), devicePixelRatio);
    QPainter painter(&pixmap);
    // SourceIn takes the fill's colour and multiplies its alpha by the pixmap's, so a half-covered
    // edge pixel stays half transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}
}  // namespace

AppMark::AppMark(QWidget* parent) : QWidget(parent) { setFixedSize(kSide, kSide); }

void AppMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(QPointF(0, 0), QPointF(kSide, kSide));
    QColor end = Palette::green();
    end.setAlphaF(0.85);
    gradient.setColorAt(0, Palette::teal());
    gradient.setColorAt(1, end);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, kSide, kSide), kCornerRadius, kCornerRadius);

    const QPixmap symbol =
        tinted(SymbolIcon::icon("tablecells.badge.ellipsis"), kSymbolSide, Qt::white, devicePixelRatioF());
    // (84 - 38) / 2 leaves 23 on each side. The target is in logical units, so a pixmap rendered
    // at a higher pixel ratio still fills 38 by 38.
    const int offset = (kSide - kSymbolSide) / 2;
    painter.drawPixmap(QRect(offset, offset, kSymbolSide, kSymbolSide), symbol);
}
