#include "app/table/TableCellDelegate.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal horizontalPadding = 4;  // half of the 8-point gap between neighbouring cells

// The text with line breaks shown as spaces.
QString oneLine(QString text) {
    for (QChar& c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == u'\r' || unit == QChar::LineSeparator || unit == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}
}  // namespace

const AsciiGlyphs& TableCellDelegate::asciiGlyphs(const QFont& font) const {
    for (const AsciiGlyphs& known : asciiFonts_) {
        if (known.font() == font) return known;
    }
    asciiFonts_.emplace_back(font);
    return asciiFonts_.back();
}

void TableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // The view has filled alternating rows already; the selection is filled here because not
    // every style paints it behind the item.
    if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));

    const QVariant display = index.data(Qt::DisplayRole);
    if (!display.isValid()) return;
    const QString text = oneLine(display.toString());
    const QVariant fontValue = index.data(Qt::FontRole);
    const QFont font = fontValue.isValid() ? fontValue.value<QFont>() : option.font;
    const QVariant colourValue = index.data(Qt::ForegroundRole);
    QColor colour = colourValue.isValid() ? colourValue.value<QBrush>().color() : option.palette.color(group, QPalette::Text);
    if (selected) colour = option.palette.color(group, QPalette::HighlightedText);
    const auto alignment = static_cast<Qt::Alignment>(index.data(Qt::TextAlignmentRole).toInt());

    const QRectF box = QRectF(option.rect).adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    const QFontMetricsF metrics(font);
    const qreal baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();

    // Plain ASCII that fits: position the cached glyphs directly.
    const AsciiGlyphs& ascii = asciiGlyphs(font);
    if (ascii.covers(text)) {
        const qreal width = ascii.width(text);
        if (width <= box.width()) {
            const qreal x = alignment & Qt::AlignRight ? box.right() - width : box.left();
            painter->setPen(colour);
            painter->drawGlyphRun(QPointF(x, baseline), ascii.run(text));
            return;
        }
    }

    QString shown = text;
    qreal width = metrics.horizontalAdvance(shown);
    if (width > box.width()) {
        shown = metrics.elidedText(text, Qt::ElideRight, box.width());
        width = metrics.horizontalAdvance(shown);
    }
    const qreal x = alignment & Qt::AlignRight ? box.right() - width : box.left();

    painter->save();
    painter->setClipRect(option.rect);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(QPointF(x, baseline), shown);
    painter->restore();
}
