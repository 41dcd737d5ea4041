/*
 * Draws a capsule-shaped button with a kind's label and count, leaving clicks and keyboard
 * handling to QAbstractButton. setCount() composes the button's text, which sizeHint() measures
 * and paintEvent() draws in the same font, so the capsule fits its label.
 */
#include "sheets/diff/DiffSummaryPill.h"

#include <QPainter>

#include "sheets/diff/DiffKindStyle.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"

namespace {
constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 4;
}  // namespace

DiffSummaryPill::DiffSummaryPill(DiffRowKind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
    setFont(Palette::captionStyleFont(QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by a click, so clicking a pill does not bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Gives the pill a text, and so a proper size hint, before the first real count arrives.
    setCount(0);
}

void DiffSummaryPill::setCount(std::int64_t count) {
    setText(Localization::text(DiffKindStyle::labelKey(kind_)) + QStringLiteral(": ") +
            NumberFormatting::formatCount(count));
    // The size policy is fixed to the hint, so the layout must ask again when the text's width
    // changes.
    updateGeometry();
}

void DiffSummaryPill::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    update();
}

QSize DiffSummaryPill::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding, metrics.height() + 2 * kVerticalPadding);
}

void DiffSummaryPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = DiffKindStyle::color(kind_);
    fill.setAlphaF(static_cast<float>(fillOpacity()));
    const QRectF capsule = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    if (hasFocus()) {
        painter.setPen(QPen(Palette::accent(), 1.5));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path: insetting by half its 1.5 width keeps the ring inside the
        // widget. The radius shrinks equally, from 12 to 11.25 in a pill 24 high.
        painter.drawRoundedRect(capsule.adjusted(0.75, 0.75, -0.75, -0.75), capsule.height() / 2 - 0.75,
                                capsule.height() / 2 - 0.75);
    }
    painter.setPen(DiffKindStyle::color(kind_));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
