/*
 * Paints the column name, the type capsule and the optional mark itself, without child widgets.
 * The height depends on the width, because the name can wrap and the mark can move to a second
 * row. heightForWidth and paintEvent therefore share zeroPreservedRect and the same two-line
 * wrapping, and must go on agreeing on the sizes. setStats replaces the content and asks for a new
 * layout.
 */
#include "app/inspector/InspectorHeaderBadge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/inspector/InspectorTextWrap.h"
#include "ui/Localization.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"
#include "ui/ColumnTypeIcon.h"

namespace {
constexpr qreal stackSpacing = 6;
constexpr qreal badgeInsetH = 8;
constexpr qreal badgeInsetV = 3;
constexpr int iconSize = 12;
constexpr qreal iconGap = 4;
constexpr int zeroIconSize = 11;
constexpr qreal rowSpacing = 6;  // between the capsule and the zero-preserved mark

QFont nameFont() { return Palette::title3Font(QFont::DemiBold); }
QFont badgeFont() { return Palette::captionStyleFont(QFont::Medium); }
QFont zeroFont() { return Palette::caption2Font(QFont::Medium); }
// The taller of text and icon plus 3 points above and below, so at least 18.
qreal badgeHeight() { return std::max<qreal>(QFontMetricsF(badgeFont()).height(), iconSize) + 2 * badgeInsetV; }
}  // namespace

InspectorHeaderBadge::InspectorHeaderBadge(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts that the height follows from the width they give.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void InspectorHeaderBadge::setStats(const ColumnStats& stats) {
    name_ = QString::fromStdString(stats.columnName);
    const auto text = textValue(stats.detectedType);
    // The length is passed explicitly, so the text does not have to end in a null character.
    typeText_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    typeIcon_ = ColumnTypeIcon::icon(stats.detectedType);
    zeroPreserved_ = stats.hasLeadingZeros;
    // A new name or mark can change the height; a repaint alone would keep the old one.
    updateGeometry();
    update();
}

qreal InspectorHeaderBadge::nameHeight(int width) const {
    // The font and the limit of 2 lines must match paintEvent, or the capsule and the mark would
    // be placed for different name heights.
    const auto lines = InspectorTextWrap::wrapLines(name_, nameFont(), width, 2);
    return QFontMetricsF(nameFont()).height() * static_cast<qreal>(lines.size());
}

QRectF InspectorHeaderBadge::zeroPreservedRect(int width) const {
    if (!zeroPreserved_) return {};
    const qreal capsuleTop = nameHeight(width) + stackSpacing;
    // Has to equal the width paintEvent gives the capsule, since the mark is placed after it.
    const qreal capsuleWidth =
        2 * badgeInsetH + iconSize + iconGap + QFontMetricsF(badgeFont()).horizontalAdvance(typeText_);
    const qreal markWidth =
        zeroIconSize + iconGap +
        QFontMetricsF(zeroFont()).horizontalAdvance(Localization::text("inspector.zero_preserved")) + 1;
    const qreal besideX = capsuleWidth + rowSpacing;
    // With a capsule of 90 points the mark would start at 96. A mark of 110 then ends at 206: it
    // fits a width of 240, but at 200 it moves to the row below.
    if (besideX + markWidth <= width) return {besideX, capsuleTop, markWidth, badgeHeight()};
    return {0, capsuleTop + badgeHeight() + rowSpacing, markWidth, badgeHeight()};
}

int InspectorHeaderBadge::heightForWidth(int width) const {
    qreal bottom = nameHeight(width) + stackSpacing + badgeHeight();
    // A mark beside the capsule ends level with it and changes nothing; one below adds a row.
    if (zeroPreserved_) bottom = std::max(bottom, zeroPreservedRect(width).bottom());
    return static_cast<int>(std::ceil(bottom));
}

// The width is only a preference; the height is the one that belongs to it.
QSize InspectorHeaderBadge::sizeHint() const { return {240, heightForWidth(240)}; }

void InspectorHeaderBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal lineHeight = QFontMetricsF(nameFont()).height();
    const auto lines = InspectorTextWrap::wrapLines(name_, nameFont(), width(), 2);
    painter.setFont(nameFont());
    painter.setPen(Palette::primaryText());
    qreal y = 0;
    for (const QString& line : lines) {
        painter.drawText(QRectF(0, y, width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    // y has grown by one line height per line, so it now equals the capsule top that
    // zeroPreservedRect works out.
    y += stackSpacing;

    // Type capsule: icon and text in the accent colour on a faint accent fill.
    const qreal textWidth = QFontMetricsF(badgeFont()).horizontalAdvance(typeText_);
    const QRectF capsule(0, y, 2 * badgeInsetH + iconSize + iconGap + textWidth, badgeHeight());
    QColor fill = Palette::accent();
    fill.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    // A radius of half the height makes the ends full half circles.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    typeIcon_.paint(&painter, QRect(static_cast<int>(capsule.left() + badgeInsetH),
                                    static_cast<int>(capsule.center().y() - iconSize / 2.0), iconSize, iconSize));
    painter.setFont(badgeFont());
    painter.setPen(Palette::accent());
    painter.drawText(
        QRectF(capsule.left() + badgeInsetH + iconSize + iconGap, capsule.top(), textWidth + 1, capsule.height()),
        Qt::AlignLeft | Qt::AlignVCenter, typeText_);

    if (!zeroPreserved_) return;
    // Worked out from the current width, so the mark lands where heightForWidth reserved room for
    // it.
    const QRectF mark = zeroPreservedRect(width());
    SymbolIcon::icon("checkmark.shield.fill")
        .paint(&painter, QRect(static_cast<int>(mark.left()), static_cast<int>(mark.center().y() - zeroIconSize / 2.0),
                               zeroIconSize, zeroIconSize));
    painter.setFont(zeroFont());
    painter.setPen(Palette::teal());
    painter.drawText(mark.adjusted(zeroIconSize + iconGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     Localization::text("inspector.zero_preserved"));
}
