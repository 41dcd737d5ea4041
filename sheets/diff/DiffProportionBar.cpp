/*
 * Lays out, paints and hit-tests a bar of proportional segments. Painting and pointer handling
 * both get their geometry from layoutDiffBar() through segments(), recomputed from the counts and
 * the current width, so what is drawn is also what is hit. Pointer, leave and hide events go
 * through setHovered(), which restarts the fade and shows or dismisses the tooltip. The fade moves
 * the drawn opacities from their values at the change towards targetOpacity().
 */
#include "sheets/diff/DiffProportionBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

#include "sheets/diff/DiffBarTooltip.h"
#include "sheets/diff/DiffKindStyle.h"
#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"

namespace {
constexpr qreal kGap = 2;
constexpr qreal kMinimumSegmentWidth = 4;
constexpr qreal kCornerRadius = 3;
constexpr qreal kHoveredOpacity = 1.0;
constexpr qreal kRestingOpacity = 0.78;
constexpr qreal kOtherHoveredOpacity = 0.35;
constexpr int kHoverFadeMs = 100;

// The order from left to right; counts and opacities are indexed by the enum's value through
// slot() instead.
constexpr std::array<DiffSegmentKind, 4> kSegmentOrder = {DiffSegmentKind::added, DiffSegmentKind::modified,
                                                          DiffSegmentKind::removed, DiffSegmentKind::unchanged};

std::size_t slot(DiffSegmentKind kind) { return static_cast<std::size_t>(kind); }

QColor segmentColor(DiffSegmentKind kind) {
    switch (kind) {
        case DiffSegmentKind::added: return DiffKindStyle::color(DiffRowKind::added);
        case DiffSegmentKind::modified: return DiffKindStyle::color(DiffRowKind::modified);
        case DiffSegmentKind::removed: return DiffKindStyle::color(DiffRowKind::removed);
        case DiffSegmentKind::unchanged: return Palette::secondaryText();
    }
    return Palette::secondaryText();
}

QString segmentLabel(DiffSegmentKind kind) {
    switch (kind) {
        case DiffSegmentKind::added: return Localization::text("diff.added");
        case DiffSegmentKind::modified: return Localization::text("diff.modified");
        case DiffSegmentKind::removed: return Localization::text("diff.removed");
        case DiffSegmentKind::unchanged: return Localization::text("diff.unchanged");
    }
    return QString();
}

// At least 1, so that shares can be computed when all counts are 0.
std::int64_t divisorOf(const std::array<std::int64_t, 4>& counts) {
    std::int64_t total = 0;
    for (const std::int64_t count : counts) total += count;
    return std::max<std::int64_t>(total, 1);
}
}  // namespace

// Counts {1, 0, 0, 3} across 202 points show two segments with one gap, leaving 200: added gets 50
// at x 0, unchanged 150 at x 52.
std::vector<DiffBarSegment> layoutDiffBar(const std::array<std::int64_t, 4>& counts, qreal availableWidth) {
    const qreal divisor = static_cast<qreal>(divisorOf(counts));
    std::vector<DiffBarSegment> shown;
    for (const DiffSegmentKind kind : kSegmentOrder) {
        if (counts[slot(kind)] > 0) shown.push_back({kind, counts[slot(kind)], 0, 0});
    }
    // The inner maximum keeps the unsigned size from wrapping when nothing is shown; the outer one
    // keeps the width positive in a very narrow bar.
    const qreal usable =
        std::max(availableWidth - kGap * static_cast<qreal>(std::max<std::size_t>(shown.size(), 1) - 1), 1.0);
    qreal x = 0;
    for (DiffBarSegment& segment : shown) {
        segment.x = x;
        segment.width = std::max(usable * static_cast<qreal>(segment.count) / divisor, kMinimumSegmentWidth);
        x += segment.width + kGap;
    }
    return shown;
}

DiffProportionBar::DiffProportionBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    opacity_.fill(kRestingOpacity);
    fade_ = new QVariantAnimation(this);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(kHoverFadeMs);
    fade_->setEasingCurve(QEasingCurve::OutQuad);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const qreal progress = value.toReal();
        for (const DiffSegmentKind kind : kSegmentOrder) {
            const qreal start = fadeStart_[slot(kind)];
            // The progress arrives already eased. Halfway from 0.78 to 0.35 the opacity is 0.565.
            opacity_[slot(kind)] = start + (targetOpacity(kind) - start) * progress;
        }
        update();
    });
}

void DiffProportionBar::setCounts(const std::array<std::int64_t, 4>& counts) {
    counts_ = counts;
    // The hover is cleared here rather than by setHovered(), which would start a fade. Stopping
    // the running one first keeps a later tick from overwriting the resting opacities.
    fade_->stop();
    hovered_.reset();
    opacity_.fill(kRestingOpacity);
    if (tooltip_) tooltip_->dismiss();
    update();
}

std::vector<DiffBarSegment> DiffProportionBar::segments() const { return layoutDiffBar(counts_, width()); }

qreal DiffProportionBar::targetOpacity(DiffSegmentKind kind) const {
    if (!hovered_) return kRestingOpacity;
    return *hovered_ == kind ? kHoveredOpacity : kOtherHoveredOpacity;
}

// Only x matters. The right edge is exclusive, and a gap belongs to no segment, so crossing one
// clears the hover.
std::optional<DiffSegmentKind> DiffProportionBar::segmentAt(qreal x) const {
    for (const DiffBarSegment& segment : segments()) {
        if (x >= segment.x && x < segment.x + segment.width) return segment.kind;
    }
    return std::nullopt;
}

void DiffProportionBar::setHovered(std::optional<DiffSegmentKind> kind) {
    if (kind == hovered_) return;
    hovered_ = kind;
    // Starting from the opacities as drawn lets a change in mid-fade continue without a jump. This
    // copy and hovered_ must be set before start(), since the fade's ticks read both.
    fadeStart_ = opacity_;
    fade_->stop();
    fade_->start();
    if (hovered_) {
        showTooltip();
    } else if (tooltip_) {
        tooltip_->dismiss();
    }
}

// Requires hovered_ to be set, as it is dereferenced here.
void DiffProportionBar::showTooltip() {
    QWidget* host = window();
    // A child of the window rather than of the bar, whose 8 points of height would clip it.
    if (!tooltip_) tooltip_ = new DiffBarTooltip(host);
    const std::int64_t count = counts_[slot(*hovered_)];
    // 12 rows of 2000 give 0.6, already in percent.
    const double share = static_cast<double>(count) / static_cast<double>(divisorOf(counts_)) * 100.0;
    const QString countText = NumberFormatting::formatCount(count) + QStringLiteral(" rows (") +
                              NumberFormatting::formatShare("%.1f%%", share) + QLatin1Char(')');
    tooltip_->present(segmentColor(*hovered_), segmentLabel(*hovered_), countText,
                      mapTo(host, QPoint(0, -kTooltipRise)));
}

void DiffProportionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const DiffBarSegment& segment : segments()) {
        QColor fill = segmentColor(segment.kind);
        // Scales the colour's own alpha, so a translucent palette colour stays translucent in
        // proportion.
        fill.setAlphaF(static_cast<float>(fill.alphaF() * opacity_[slot(segment.kind)]));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(segment.x, 0, segment.width, height()), kCornerRadius, kCornerRadius);
    }
}

void DiffProportionBar::mouseMoveEvent(QMouseEvent* event) { setHovered(segmentAt(event->position().x())); }

void DiffProportionBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The place of release decides which segment is clicked; a gap emits nothing.
    if (const auto kind = segmentAt(event->position().x())) emit segmentClicked(*kind);
}

void DiffProportionBar::leaveEvent(QEvent*) { setHovered(std::nullopt); }

// The tooltip belongs to the window and would not be hidden along with the bar, so the hover is
// ended here too.
void DiffProportionBar::hideEvent(QHideEvent*) { setHovered(std::nullopt); }
