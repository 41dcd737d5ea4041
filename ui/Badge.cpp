// Badge drawing: a tinted rounded background behind an icon and a text in the tint colour.
#include "ui/Badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/SymbolIcon.h"

Badge::Badge(const QString& text, const QIcon& icon, const Style& style, QWidget* parent)
    : QWidget(parent), style_(style) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(style.horizontalPadding, style.verticalPadding, style.horizontalPadding,
                               style.verticalPadding);
    layout->setSpacing(5);
    if (!icon.isNull()) {
        auto* image = new QLabel(this);
        // With no icon size set, the side follows the badge's own font: a line height of 17 gives
        // an icon of 15.
        const int side = style.iconSize > 0 ? style.iconSize : QFontMetrics(style.font).height() - 2;
        image->setPixmap(icon.pixmap(side, side));
        layout->addWidget(image);
    }
    text_ = new QLabel(text, this);
    text_->setFont(style.font);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, style.tint);
    text_->setPalette(palette);
    layout->addWidget(text_);
    // Fixed in both directions, the badge stays at the size its layout asks for and a roomy row
    // cannot stretch the capsule.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The symbol is drawn at 16 when the style leaves the size open. The other constructor then asks
// the icon for the side it works out from the font.
Badge::Badge(const QString& text, const char* symbolName, const Style& style, QWidget* parent)
    : Badge(text, QIcon(SymbolIcon::tinted(symbolName, style.tint, style.iconSize > 0 ? style.iconSize : 16)), style,
            parent) {}

void Badge::setText(const QString& text) { text_->setText(text); }

QString Badge::text() const { return text_->text(); }

void Badge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = style_.tint;
    // Only the fill is made translucent. The labels are child widgets painted after it, so text
    // and icon keep the full tint.
    fill.setAlphaF(static_cast<float>(style_.fillOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF bounds = QRectF(rect());
    // Half the height turns the short ends into half circles: a badge 26 high gets a radius of 13.
    // It is worked out at each paint, so it follows the height.
    const qreal radius = style_.cornerRadius < 0 ? bounds.height() / 2 : style_.cornerRadius;
    painter.drawRoundedRect(bounds, radius, radius);
}
