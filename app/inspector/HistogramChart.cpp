/*
 * Draws one bar per histogram bin and turns pointer input into hover feedback and filter requests.
 * Bars are placed by the bin's index, but the hover is kept by the bin's id, so it can survive new
 * statistics. binAt finds the bin for moves, clicks and the context menu alike. A change of bin
 * goes through setHovered, which starts the fade that paintContent blends with and rebuilds the
 * tooltip. A chosen range is only announced through binClicked; the chart does not filter anything
 * itself.
 */
#include "app/inspector/HistogramChart.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"

namespace {
constexpr qreal areaHeight = 76;
constexpr qreal stackSpacing = 8;
constexpr qreal barGap = 3;

qreal headerHeight() {
    return std::max(QFontMetricsF(Palette::captionStyleFont(QFont::DemiBold)).height(),
                    QFontMetricsF(Palette::caption2Font()).height());
}
// Must use the font paintContent draws the axis with, or the labels would not fit the row reserved
// for them.
qreal axisHeight() { return QFontMetricsF(Palette::monospacedFontPx(10)).height(); }

// Bar colour for a bin given which bin is hovered.
QColor barColour(std::int64_t id, std::optional<std::int64_t> hovered) {
    // An empty `hovered` equals no id, so at rest each bar gets the 0.82 teal below; once a bin is
    // hovered, the others dim to 0.35.
    if (hovered == id) return Palette::accent();
    QColor teal = Palette::teal();
    teal.setAlphaF(hovered ? 0.35f : 0.82f);
    return teal;
}
}  // namespace

HistogramChart::HistogramChart(QWidget* parent) : InspectorCard(2, 30, parent), fade_(this) {}

void HistogramChart::setStats(const ColumnStats& stats) {
    stats_ = stats;
    // The hovered id may now belong to a bin with other numbers, or to none, so the tooltip is
    // built again or closed.
    updateTooltip();
    update();
}

void HistogramChart::clearHover() {
    // Skips setHovered and its fade: both states are emptied and the progress is set to its end,
    // so the next paint shows the resting colours.
    hovered_.reset();
    previous_.reset();
    fade_.finish();
    hideTooltip(false);
    update();
}

QString HistogramChart::headerCountText() const {
    return QString::number(stats_.histogramBins.size()) + QLatin1Char(' ') + Localization::text("bins");
}

QString HistogramChart::lowerAxisText() const {
    // Takes the first bin for the lowest, as upperAxisText takes the last for the highest, so the
    // bins have to arrive in ascending order. Without bins the label is empty.
    return stats_.histogramBins.empty() ? QString()
                                        : NumberFormatting::formatNumber(stats_.histogramBins.front().lowerBound);
}

QString HistogramChart::upperAxisText() const {
    return stats_.histogramBins.empty() ? QString()
                                        : NumberFormatting::formatNumber(stats_.histogramBins.back().upperBound);
}

QSize HistogramChart::sizeHint() const {
    // Lists the parts from top to bottom as they are painted: header, bars and axis, with a gap
    // between each pair and the inset at both ends.
    return {200, static_cast<int>(
                     std::ceil(2 * inset + headerHeight() + stackSpacing + areaHeight + stackSpacing + axisHeight()))};
}

QRectF HistogramChart::barArea() const {
    const QRectF content = contentRect();
    return {content.left(), content.top() + headerHeight() + stackSpacing, content.width(), areaHeight};
}

qreal HistogramChart::barWidth() const {
    const qreal width = std::max(barArea().width(), 1.0);
    // Counts at least one bin, so that an empty histogram does not divide by zero.
    const auto n = static_cast<qreal>(std::max<std::size_t>(stats_.histogramBins.size(), 1));
    // n bars have n - 1 gaps between them: 8 bars in 200 points get (200 - 21) / 8 = 22.375 points
    // each. A bar is never narrower than 4.
    return std::max((width - barGap * (n - 1)) / n, 4.0);
}

QRectF HistogramChart::barRect(int bin) const {
    const QRectF area = barArea();
    // Starts at 1 rather than 0, so the division below stays valid when all bins are empty.
    std::int64_t maxCount = 1;
    for (const HistogramBin& each : stats_.histogramBins) maxCount = std::max(maxCount, each.count);
    // at() throws for an index outside the bins, so callers must pass a valid one.
    const std::int64_t count = stats_.histogramBins.at(static_cast<std::size_t>(bin)).count;
    // An empty bin keeps a 2-point stub and a filled one gets at least 4, so a single row still
    // looks different from none. The tallest bar is 76 - 4 = 72 points. With a highest count of
    // 100, a count of 50 gives 36 points, and a count of 1 is lifted from 0.72 to 4.
    const qreal height =
        count == 0 ? 2.0
                   : std::max((area.height() - 4) * static_cast<qreal>(count) / static_cast<qreal>(maxCount), 4.0);
    const qreal x = area.left() + static_cast<qreal>(bin) * (barWidth() + barGap);
    return {x, area.bottom() - height, barWidth(), height};
}

void HistogramChart::paintContent(QPainter& painter, const QRectF& content) {
    const QRectF header(content.left(), content.top(), content.width(), headerHeight());
    painter.setFont(Palette::captionStyleFont(QFont::DemiBold));
    painter.setPen(Palette::secondaryText());
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, Localization::text("Distribution"));
    painter.setFont(Palette::caption2Font());
    painter.setPen(Palette::tertiaryText());
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, headerCountText());

    const QRectF area = barArea();
    const qreal t = fade_.progress();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < static_cast<int>(stats_.histogramBins.size()); ++i) {
        const std::int64_t id = stats_.histogramBins[static_cast<std::size_t>(i)].id;
        const QRectF bar = barRect(i);
        // The backdrop spans the full height of the area and goes first, so that the bar lies on
        // top of it. Both fade together from the previous hover state to the current one.
        painter.setBrush(InspectorHoverFade::mix(hoverBackdrop(previous_ == id), hoverBackdrop(hovered_ == id), t));
        painter.drawRoundedRect(QRectF(bar.left(), area.top(), bar.width(), area.height()), 2.5, 2.5);
        painter.setBrush(InspectorHoverFade::mix(barColour(id, previous_), barColour(id, hovered_), t));
        painter.drawRoundedRect(bar, 2.5, 2.5);
    }

    const QRectF axis(content.left(), area.bottom() + stackSpacing, content.width(), axisHeight());
    painter.setFont(Palette::monospacedFontPx(10));
    painter.setPen(Palette::tertiaryText());
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignVCenter, lowerAxisText());
    painter.drawText(axis, Qt::AlignRight | Qt::AlignVCenter, upperAxisText());
}

std::optional<std::size_t> HistogramChart::binAt(QPointF position) const {
    const QRectF area = barArea();
    // The test for no bins also protects the clamp below, whose upper limit would otherwise be -1
    // and lie under its lower one.
    if (stats_.histogramBins.empty() || !area.contains(position)) return std::nullopt;
    // Slots are equal parts of the width; the gaps between bars belong to a slot as well.
    const auto n = static_cast<qreal>(stats_.histogramBins.size());
    // With 8 bins in 200 points a slot is 25 wide, so a pointer 60 points from the left edge gives
    // 2.4 and hits bin 2.
    const qreal slotWidth = std::max(std::max(area.width(), 1.0) / n, 1.0);
    // QRectF::contains accepts the right edge itself, where the division gives 8 for 8 bins; the
    // clamp brings that back to bin 7.
    return static_cast<std::size_t>(
        std::clamp(static_cast<std::int64_t>(std::trunc((position.x() - area.left()) / slotWidth)), std::int64_t{0},
                   static_cast<std::int64_t>(stats_.histogramBins.size()) - 1));
}

void HistogramChart::mouseReleaseEvent(QMouseEvent* event) {
    InspectorCard::mouseReleaseEvent(event);
    // The bin under the pointer at release counts, wherever the button was pressed.
    if (event->button() != Qt::LeftButton) return;
    // Alt, as in the top values list: the range is excluded instead.
    if (const std::optional<std::size_t> bin = binAt(event->position()))
        emit binClicked(stats_.histogramBins[*bin], event->modifiers().testFlag(Qt::AltModifier));
}

void HistogramChart::contextMenuEvent(QContextMenuEvent* event) {
    const std::optional<std::size_t> slot = binAt(event->pos());
    if (!slot) return;
    // A copy, because exec() below runs its own event loop, in which setStats may replace the
    // bins. The actions then still report the range the menu was opened on.
    const HistogramBin bin = stats_.histogramBins[*slot];
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("histogramContextMenu"));
    QAction* only = menu.addAction(Localization::text("inspector.filter_range"), this,
                                   [this, bin] { emit binClicked(bin, false); });
    only->setObjectName(QStringLiteral("filterToRangeAction"));
    QAction* exclude = menu.addAction(Localization::text("inspector.exclude_range"), this,
                                      [this, bin] { emit binClicked(bin, true); });
    exclude->setObjectName(QStringLiteral("excludeRangeAction"));
    // Blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

void HistogramChart::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<std::size_t> slot = binAt(event->position());
    if (!slot) {
        // setHovered does not compare the states itself, so its callers check for a change first;
        // otherwise each move would restart the fade. Leaving takes 120 ms, entering a bin 100 ms.
        if (hovered_) setHovered(std::nullopt, 120);
        return;
    }
    const std::int64_t id = stats_.histogramBins[*slot].id;
    if (hovered_ != id) setHovered(id, 100);
}

void HistogramChart::leaveEvent(QEvent* event) {
    InspectorCard::leaveEvent(event);
    if (hovered_) setHovered(std::nullopt, 120);
}

void HistogramChart::setHovered(std::optional<std::int64_t> binID, int durationMs) {
    // Saved before the overwrite, since the fade runs from this state to the new one.
    previous_ = hovered_;
    hovered_ = binID;
    fade_.start(durationMs);
    updateTooltip();
    update();
}

void HistogramChart::updateTooltip() {
    // Searches by id, not by index, because the bins may have been replaced since the hover began.
    const auto bin = std::find_if(stats_.histogramBins.begin(), stats_.histogramBins.end(),
                                  [&](const HistogramBin& each) { return hovered_ == each.id; });
    if (!hovered_ || bin == stats_.histogramBins.end()) {
        hideTooltip(true);
        return;
    }
    QString title = NumberFormatting::formatNumber(bin->lowerBound);
    // A bin that covers a single value shows that one number instead of a range.
    if (bin->lowerBound != bin->upperBound)
        title += QStringLiteral(" \u2013 ") + NumberFormatting::formatNumber(bin->upperBound);

    InspectorTooltipRow titleRow;
    titleRow.leading.push_back({title, Palette::caption2Font(QFont::DemiBold, true), Palette::primaryText()});

    InspectorTooltipRow countRow;
    countRow.spacing = 8;
    countRow.minimumGap = 4;
    countRow.leading.push_back(
        {NumberFormatting::formatCount(bin->count) + QLatin1Char(' ') + Localization::text("rows"),
         Palette::caption2Font(QFont::Normal, true), Palette::primaryText()});
    countRow.trailing.push_back({NumberFormatting::formatShare("%.1f%%", bin->percentageOfNonNull),
                                 Palette::caption2Font(QFont::DemiBold, true), Palette::teal()});
    // Without nulls the share of all rows equals the share of non-null rows, so it is added only
    // when there are nulls.
    if (stats_.nullCount >= 1) {
        countRow.trailing.push_back({NumberFormatting::formatShare("(%.1f%% all)", bin->percentageOfTotal),
                                     Palette::monospacedFontPx(10), Palette::secondaryText()});
    }
    showTooltip({{titleRow, countRow}}, 48);
}
