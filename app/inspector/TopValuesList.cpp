/*
 * Draws a title and one row per frequent value, and lets the pointer pick a row. Painting,
 * hit-testing and bar lengths share one row geometry, so what is drawn is what reacts. Pointer
 * moves and leaving go through a single hover setter, which remembers the former state, starts the
 * fade and renews the tooltip. Hover is kept as an entry's id rather than its index, so it can
 * follow a value to another place when new statistics arrive.
 */
#include "app/inspector/TopValuesList.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"

namespace {
constexpr qreal stackSpacing = 8;
constexpr qreal lineGap = 3;
constexpr qreal barHeight = 7;
constexpr qreal rowInsetH = 6;
constexpr qreal rowInsetV = 4;

qreal titleHeight() { return QFontMetricsF(Palette::captionStyleFont(QFont::DemiBold)).height(); }
// Includes the demi-bold weight a value takes on when hovered, so hovering does not change the row
// height.
qreal lineHeight() {
    return std::max(QFontMetricsF(Palette::captionStyleFont(QFont::DemiBold, true)).height(),
                    QFontMetricsF(Palette::caption2Font()).height());
}
qreal rowHeight() { return 2 * rowInsetV + lineHeight() + lineGap + barHeight; }

QString idOf(const ValueFrequency& entry) { return QString::fromStdString(entry.id); }

// Three looks: accent for the hovered entry, faint teal while a different one is hovered, and
// stronger teal when none is. An empty optional equals no id, so it falls through to the last.
QColor barColour(const QString& id, const std::optional<QString>& hovered) {
    if (hovered == id) return Palette::accent();
    QColor teal = Palette::teal();
    teal.setAlphaF(hovered ? 0.42f : 0.88f);
    return teal;
}
}  // namespace

TopValuesList::TopValuesList(QWidget* parent) : InspectorCard(3, 35, parent), fade_(this) {}

void TopValuesList::setStats(const ColumnStats& stats) {
    stats_ = stats;
    updateGeometry();
    // The hovered entry may have a new count or rank, or be gone, so the tooltip is rebuilt or
    // hidden without waiting for a pointer move.
    updateTooltip();
    update();
}

// Both hover states are dropped and the fade is ended; clearing hovered_ alone would leave a
// former highlight to blend from.
void TopValuesList::clearHover() {
    hovered_.reset();
    previous_.reset();
    fade_.finish();
    hideTooltip(false);
    update();
}

// Each row is counted with the spacing below it and the last spacing is taken off: five rows give
// five heights plus 32. An empty list reserves one text line for the dash.
QSize TopValuesList::sizeHint() const {
    const qreal rows = stats_.topValues.empty()
                           ? QFontMetricsF(Palette::captionStyleFont()).height()
                           : static_cast<qreal>(stats_.topValues.size()) * (rowHeight() + stackSpacing) - stackSpacing;
    return {200, static_cast<int>(std::ceil(2 * inset + titleHeight() + stackSpacing + rows))};
}

QRectF TopValuesList::rowRect(int entry) const {
    const QRectF content = contentRect();
    const qreal top =
        content.top() + titleHeight() + stackSpacing + static_cast<qreal>(entry) * (rowHeight() + stackSpacing);
    return {content.left(), top, content.width(), rowHeight()};
}

QString TopValuesList::countText(int entry) const {
    const ValueFrequency& value = stats_.topValues.at(static_cast<std::size_t>(entry));
    return NumberFormatting::formatCount(value.count) + QStringLiteral(" (") +
           NumberFormatting::formatShare("%.1f%%", value.percentage) + QStringLiteral(")");
}

// Scales against the first entry, which is taken to have the largest count, so the list must not
// be empty and `entry` must be a valid index. On a track of 200 with a top count of 50, a count of
// 20 gives 80. A tiny share still gets 4, and the floor of 1 on the top count prevents division by
// zero.
qreal TopValuesList::barWidth(int entry) const {
    const qreal track = rowRect(entry).width() - 2 * rowInsetH;
    const std::int64_t maxCount = std::max<std::int64_t>(stats_.topValues.front().count, 1);
    const std::int64_t count = stats_.topValues.at(static_cast<std::size_t>(entry)).count;
    return std::max(track * static_cast<qreal>(count) / static_cast<qreal>(maxCount), 4.0);
}

void TopValuesList::paintContent(QPainter& painter, const QRectF& content) {
    painter.setFont(Palette::captionStyleFont(QFont::DemiBold));
    painter.setPen(Palette::secondaryText());
    const QRectF title(content.left(), content.top(), content.width(), titleHeight());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, Localization::text("inspector.top_values"));

    if (stats_.topValues.empty()) {
        painter.setFont(Palette::captionStyleFont());
        painter.setPen(Palette::tertiaryText());
        painter.drawText(
            QRectF(content.left(), title.bottom() + stackSpacing, content.width(), content.bottom() - title.bottom()),
            Qt::AlignLeft | Qt::AlignTop, QStringLiteral("\u2014"));
        return;
    }

    // At rest this is 1, so the mixes below show only the current hover state. Just the backdrop
    // and bar colours blend; font weight and count colour switch at once.
    const qreal t = fade_.progress();
    for (int i = 0; i < static_cast<int>(stats_.topValues.size()); ++i) {
        const ValueFrequency& entry = stats_.topValues[static_cast<std::size_t>(i)];
        const QString id = idOf(entry);
        const bool isHovered = hovered_ == id;
        const QRectF row = rowRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(InspectorHoverFade::mix(hoverBackdrop(previous_ == id), hoverBackdrop(hovered_ == id), t));
        painter.drawRoundedRect(row, 6, 6);

        const QRectF inner = row.adjusted(rowInsetH, rowInsetV, -rowInsetH, -rowInsetV);
        const QRectF line(inner.left(), inner.top(), inner.width(), lineHeight());
        const QString count = countText(i);
        const QFont countFont = Palette::caption2Font();
        const qreal countWidth = QFontMetricsF(countFont).horizontalAdvance(count);
        painter.setFont(countFont);
        painter.setPen(isHovered ? Palette::primaryText() : Palette::secondaryText());
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, count);

        const QFont valueFont = Palette::captionStyleFont(isHovered ? QFont::DemiBold : QFont::Normal, true);
        // The count keeps its full width and the value is elided into the rest, less a gap of 8.
        const qreal valueWidth = std::max(line.width() - countWidth - 8, 0.0);
        painter.setFont(valueFont);
        painter.setPen(Palette::primaryText());
        painter.drawText(
            QRectF(line.left(), line.top(), valueWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(valueFont).elidedText(QString::fromStdString(entry.value), Qt::ElideMiddle, valueWidth));

        const QRectF track(inner.left(), line.bottom() + lineGap, inner.width(), barHeight);
        QColor trackColour = Palette::secondaryText();
        trackColour.setAlphaF(trackColour.alphaF() * 0.15f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(trackColour);
        painter.drawRoundedRect(track, 3, 3);
        painter.setBrush(InspectorHoverFade::mix(barColour(id, previous_), barColour(id, hovered_), t));
        // barWidth() has a minimum of 4 but no upper limit, so the cap keeps the bar inside its
        // track.
        painter.drawRoundedRect(QRectF(track.left(), track.top(), std::min(barWidth(i), track.width()), barHeight), 3,
                                3);
    }
}

void TopValuesList::mouseMoveEvent(QMouseEvent* event) {
    // Stays empty when the pointer is over the title or in the 8 between rows, which ends the
    // hover there.
    std::optional<QString> under;
    for (int i = 0; i < static_cast<int>(stats_.topValues.size()); ++i) {
        if (rowRect(i).contains(event->position())) under = idOf(stats_.topValues[static_cast<std::size_t>(i)]);
    }
    setHovered(under);
}

void TopValuesList::mouseReleaseEvent(QMouseEvent* event) {
    InspectorCard::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < static_cast<int>(stats_.topValues.size()); ++i) {
        if (rowRect(i).contains(event->position())) {
            // Sends the value's text, not the id used for hover. Returning straight afterwards
            // means the loop does not read stats_ again once a receiver has reacted, perhaps by
            // supplying new statistics.
            emit valueClicked(QString::fromStdString(stats_.topValues[static_cast<std::size_t>(i)].value),
                              event->modifiers().testFlag(Qt::AltModifier));
            return;
        }
    }
}

void TopValuesList::leaveEvent(QEvent* event) {
    InspectorCard::leaveEvent(event);
    setHovered(std::nullopt);
}

void TopValuesList::setHovered(std::optional<QString> id) {
    // Moves within one row end here. Otherwise each would restart the fade and overwrite previous_
    // with the current state, losing the look to blend from.
    if (id == hovered_) return;
    previous_ = hovered_;
    hovered_ = std::move(id);
    fade_.start(100);
    updateTooltip();
    update();
}

void TopValuesList::updateTooltip() {
    const auto entry = std::find_if(stats_.topValues.begin(), stats_.topValues.end(),
                                    [&](const ValueFrequency& each) { return hovered_ == idOf(each); });
    // Covers both no hover and a hovered id that the present statistics lack; hovered_ itself is
    // kept in the second case.
    if (!hovered_ || entry == stats_.topValues.end()) {
        hideTooltip(true);
        return;
    }
    // Ranks count from 1, so the entry at index 0 shows as #1.
    const auto rank = entry - stats_.topValues.begin() + 1;
    InspectorTooltipRow valueRow;
    valueRow.spacing = 5;
    valueRow.alignTop = true;
    valueRow.lastLeadingMaxLines = 3;
    QFont rankFont = Palette::monospacedFontPx(10, QFont::Bold);
    valueRow.leading.push_back({QStringLiteral("#%1").arg(rank), rankFont, Palette::teal()});
    valueRow.leading.push_back(
        {QString::fromStdString(entry->value), Palette::caption2Font(QFont::DemiBold, true), Palette::primaryText()});

    InspectorTooltipRow countRow;
    countRow.spacing = 8;
    countRow.minimumGap = 4;
    countRow.leading.push_back(
        {NumberFormatting::formatCount(entry->count) + QLatin1Char(' ') + Localization::text("rows"),
         Palette::caption2Font(QFont::Normal, true), Palette::primaryText()});
    countRow.trailing.push_back({NumberFormatting::formatShare("%.1f%% non-null", entry->percentage),
                                 Palette::caption2Font(QFont::DemiBold, true), Palette::teal()});
    // The share of all rows differs from the non-null share only if the column has nulls, so it is
    // added just then.
    if (stats_.nullCount >= 1) {
        countRow.trailing.push_back({NumberFormatting::formatShare("\u00B7 %.1f%% all", entry->percentageOfTotal),
                                     Palette::monospacedFontPx(10), Palette::secondaryText()});
    }
    showTooltip({{valueRow, countRow}}, 52);
}
