/*
 * Turns column statistics into label and value rows once, when they arrive, and paints those
 * stored strings afterwards. The size hint follows the number of rows, so new statistics both
 * renew the layout and repaint. Rows are all equally tall, which lets painting step down by a
 * fixed distance.
 */
#include "app/inspector/InspectorRangeCard.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/Localization.h"
#include "ui/NumberFormatting.h"
#include "ui/Palette.h"

namespace {
constexpr qreal rowSpacing = 8;

// Label and value share a row but differ in weight, so the taller font decides.
qreal rowHeight() {
    return std::max(QFontMetricsF(Palette::captionStyleFont()).height(),
                    QFontMetricsF(Palette::captionStyleFont(QFont::Medium, true)).height());
}
}  // namespace

InspectorRangeCard::InspectorRangeCard(QWidget* parent) : InspectorCard(0, 0, parent) {}

void InspectorRangeCard::setStats(const ColumnStats& stats) {
    rows_.clear();
    // Numbers are used only when both bounds exist; with just one of them the card falls back to
    // the text bounds. Each text bound is optional, so the list may hold two rows, one or none.
    if (!stats.minNumeric || !stats.maxNumeric) {
        if (stats.minString)
            rows_.append({Localization::text("inspector.min"), QString::fromStdString(*stats.minString)});
        if (stats.maxString)
            rows_.append({Localization::text("inspector.max"), QString::fromStdString(*stats.maxString)});
    } else {
        rows_.append({Localization::text("inspector.min"), NumberFormatting::formatNumber(*stats.minNumeric)});
        rows_.append({Localization::text("inspector.max"), NumberFormatting::formatNumber(*stats.maxNumeric)});
        if (stats.mean)
            rows_.append({Localization::text("inspector.mean"), NumberFormatting::formatNumber(*stats.mean)});
        if (stats.median)
            rows_.append({Localization::text("inspector.median"), NumberFormatting::formatNumber(*stats.median)});
    }
    updateGeometry();
    update();
}

QSize InspectorRangeCard::sizeHint() const {
    const auto n = static_cast<qreal>(rows_.size());
    // Four rows have three gaps, 24 in all. Without the test for zero, an empty list would yield a
    // height of -8.
    const qreal height = n > 0 ? n * rowHeight() + (n - 1) * rowSpacing : 0;
    return {200, static_cast<int>(std::ceil(2 * inset + height))};
}

void InspectorRangeCard::paintContent(QPainter& painter, const QRectF& content) {
    const QFont labelFont = Palette::captionStyleFont();
    const QFont valueFont = Palette::captionStyleFont(QFont::Medium, true);
    qreal y = content.top();
    for (const auto& [label, value] : rows_) {
        const QRectF row(content.left(), y, content.width(), rowHeight());
        painter.setFont(labelFont);
        painter.setPen(Palette::secondaryText());
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, label);
        // The label is drawn whole and the value gets the rest less a gap of 8, clamped at 0 when
        // the label fills the row.
        const qreal valueWidth = std::max(row.width() - QFontMetricsF(labelFont).horizontalAdvance(label) - 8, 0.0);
        painter.setFont(valueFont);
        painter.setPen(Palette::primaryText());
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter,
                         QFontMetricsF(valueFont).elidedText(value, Qt::ElideMiddle, valueWidth));
        y += rowHeight() + rowSpacing;
    }
}
