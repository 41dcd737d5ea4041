/*
 * Paints a header and a bar split into filled and empty cells, and reacts to the pointer over it.
 * Painting, hit testing and the tooltip take their rectangles from segmentRect, so what is drawn
 * is also what can be hovered. A pointer move ends in setHovered, which keeps the old state beside
 * the new one, starts the fade and refreshes the tooltip. Each repaint then mixes the opacities of
 * both states by the fade's progress.
 */
#include "app/inspector/CompletenessBar.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"

namespace {
constexpr qreal barHeight = 10;
constexpr qreal headerGap = 8;

// Percentage from 0 to 100: 3 filled cells of 4 rows give 75. Without rows it is 0, which avoids a
// division by zero.
double filledShare(const ColumnStats& stats) {
    return stats.totalRows > 0 ? static_cast<double>(stats.nonNullCount) / static_cast<double>(stats.totalRows) * 100
                               : 0;
}

// Opacity of `segment` while `hovered` is the hovered segment.
qreal opacityOf(CompletenessSegment segment, std::optional<CompletenessSegment> hovered) {
    const bool nonNull = segment == CompletenessSegment::nonNull;
    if (!hovered) return nonNull ? 0.85 : 0.78;
    // The hovered segment becomes opaque while the other falls below half, so the two stand apart.
    if (*hovered == segment) return 1.0;
    return nonNull ? 0.45 : 0.40;
}

// The taller of the two header fonts, because the title and the share text are drawn into the same
// row.
qreal headerHeight() {
    return std::max(QFontMetricsF(Palette::captionStyleFont(QFont::DemiBold)).height(),
                    QFontMetricsF(Palette::caption2Font()).height());
}
}  // namespace

CompletenessBar::CompletenessBar(QWidget* parent) : InspectorCard(1, 25, parent), fade_(this) {}

void CompletenessBar::setStats(const ColumnStats& stats) {
    stats_ = stats;
    // The hovered segment outlives the change, so an open tooltip needs the new counts, or must
    // close if its segment is gone.
    updateTooltip();
    update();
}

void CompletenessBar::clearHover() {
    // Goes around setHovered, which would start a fade. With both states empty, the next paint
    // mixes two equal opacities.
    hovered_.reset();
    previous_.reset();
    fade_.finish();
    hideTooltip(false);
    update();
}

QString CompletenessBar::filledText() const {
    return NumberFormatting::formatShare("%.1f%% filled", filledShare(stats_));
}

QSize CompletenessBar::sizeHint() const {
    // Adds up the same parts barRect stacks; rounding up keeps the last fraction of a point from
    // being cut off the bar.
    return {200, static_cast<int>(std::ceil(2 * inset + headerHeight() + headerGap + barHeight))};
}

QRectF CompletenessBar::barRect() const {
    const QRectF content = contentRect();
    return {content.left(), content.top() + headerHeight() + headerGap, content.width(), barHeight};
}

std::optional<QRectF> CompletenessBar::segmentRect(CompletenessSegment segment) const {
    const QRectF bar = barRect();
    const double width = std::max(bar.width(), 1.0);
    const double rows = static_cast<double>(std::max<std::int64_t>(stats_.totalRows, 1));
    // Width in proportion to the count, but at least 4 points for any count above zero. In a
    // 200-point bar, 1 cell of 1000 would get 0.2 points and is widened to 4.
    auto sized = [&](std::int64_t count) {
        return count >= 1 ? std::min(std::max(static_cast<double>(count) / rows * width, 4.0), width) : 0.0;
    };
    double nonNull = sized(stats_.nonNullCount);
    double null = sized(stats_.nullCount);
    // The gap is needed only between two segments; a lone one may fill the whole bar.
    const double spacing = stats_.nonNullCount > 0 && stats_.nullCount > 0 ? 2 : 0;
    // The 4-point minimum can push the pair past the bar; the wider segment gives way.
    if (nonNull + null + spacing > width) {
        // With 999 filled and 1 null cell in 200 points, 199.8 + 4 + 2 is too wide, so the filled
        // part shrinks to 194. The gap alone can cause this too: two equal halves become 98 and
        // 100.
        if (nonNull >= null)
            nonNull = std::max(width - null - spacing, 0.0);
        else
            null = std::max(width - nonNull - spacing, 0.0);
    }
    if (segment == CompletenessSegment::nonNull) {
        if (stats_.nonNullCount < 1) return std::nullopt;
        return QRectF(bar.left(), bar.top(), nonNull, bar.height());
    }
    if (stats_.nullCount < 1) return std::nullopt;
    // The null segment starts after the filled one and the gap, or at the bar's left edge when no
    // cell is filled.
    return QRectF(bar.left() + (nonNull > 0 ? nonNull + spacing : 0), bar.top(), null, bar.height());
}

void CompletenessBar::paintContent(QPainter& painter, const QRectF& content) {
    const qreal header = headerHeight();
    painter.setFont(Palette::captionStyleFont(QFont::DemiBold));
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRectF(content.left(), content.top(), content.width(), header), Qt::AlignLeft | Qt::AlignVCenter,
                     Localization::text("Completeness"));
    painter.setFont(Palette::caption2Font());
    painter.drawText(QRectF(content.left(), content.top(), content.width(), header), Qt::AlignRight | Qt::AlignVCenter,
                     filledText());

    painter.setPen(Qt::NoPen);
    // No rows means no segments, so a faint empty bar holds their place.
    if (stats_.totalRows == 0) {
        QColor placeholder = Palette::secondaryText();
        placeholder.setAlphaF(placeholder.alphaF() * 0.2f);
        painter.setBrush(placeholder);
        painter.drawRoundedRect(barRect(), 4, 4);
        return;
    }
    const qreal t = fade_.progress();
    for (CompletenessSegment segment : {CompletenessSegment::nonNull, CompletenessSegment::null}) {
        const auto rect = segmentRect(segment);
        // A segment without cells has no rectangle and is left out.
        if (!rect) continue;
        QColor colour = segment == CompletenessSegment::nonNull ? Palette::teal() : Palette::orange();
        colour.setAlphaF(static_cast<float>(
            InspectorHoverFade::mix(opacityOf(segment, previous_), opacityOf(segment, hovered_), t)));
        painter.setBrush(colour);
        painter.drawRoundedRect(*rect, 4, 4);
    }
}

void CompletenessBar::mouseMoveEvent(QMouseEvent* event) {
    // Stays empty over the header, the margins and the gap between the segments, so moving there
    // ends the hover.
    std::optional<CompletenessSegment> under;
    for (CompletenessSegment segment : {CompletenessSegment::nonNull, CompletenessSegment::null}) {
        const auto rect = segmentRect(segment);
        if (rect && rect->contains(event->position())) under = segment;
    }
    setHovered(under);
}

void CompletenessBar::leaveEvent(QEvent* event) {
    InspectorCard::leaveEvent(event);
    setHovered(std::nullopt);
}

void CompletenessBar::setHovered(std::optional<CompletenessSegment> segment) {
    // Without this test every pointer move inside a segment would restart the fade.
    if (segment == hovered_) return;
    // Must be saved before hovered_ is overwritten, as the fade starts from this state.
    previous_ = hovered_;
    hovered_ = segment;
    fade_.start(120);
    updateTooltip();
    update();
}

void CompletenessBar::updateTooltip() {
    // New statistics can remove the segment that is still marked as hovered; then the tooltip
    // closes although hovered_ stays set.
    if (!hovered_ || !segmentRect(*hovered_)) {
        hideTooltip(true);
        return;
    }
    const bool nonNull = *hovered_ == CompletenessSegment::nonNull;
    const std::int64_t count = nonNull ? stats_.nonNullCount : stats_.nullCount;
    const double share = nonNull ? filledShare(stats_) : stats_.nullPercentage;
    InspectorTooltipRow row;
    row.dot = nonNull ? Palette::teal() : Palette::orange();
    row.spacing = 6;
    row.minimumGap = 8;
    row.leading.push_back({nonNull ? Localization::text("inspector.non_null") : QStringLiteral("Null / Empty"),
                           Palette::caption2Font(QFont::DemiBold), Palette::primaryText()});
    row.trailing.push_back({NumberFormatting::formatCount(count) + QStringLiteral(" (") +
                                NumberFormatting::formatShare("%.1f%%", share) + QStringLiteral(")"),
                            Palette::caption2Font(QFont::DemiBold, true), Palette::primaryText()});
    showTooltip({{row}}, 36);
}
