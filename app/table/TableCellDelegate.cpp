#include "app/table/TableCellDelegate.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "ui/Palette.h"

namespace {
constexpr qreal horizontalPadding = 4;  // half of the 8-point gap between neighbouring cells

// The text with line breaks and tabs shown as spaces (a tab would otherwise jump to a tab stop
// far to the right and get the cell cut).
QString oneLine(QString text) {
    for (QChar& c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == u'\r' || unit == u'\t' || unit == QChar::LineSeparator ||
            unit == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}
// True when every character of `text` is printable ASCII and has a glyph in `glyphs`.
template <typename Glyphs>
bool plainAscii(const QString& text, const Glyphs& glyphs) {
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x20 || unit >= 0x7F || glyphs[unit] == 0) return false;
    }
    return true;
}
}  // namespace

const TableCellDelegate::AsciiGlyphs& TableCellDelegate::asciiGlyphs(const QFont& font) const {
    for (const AsciiGlyphs& known : asciiFonts_) {
        if (known.font == font) return known;
    }
    AsciiGlyphs made;
    made.font = font;
    made.rawFont = QRawFont::fromFont(font);
    QString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c) printable.append(QChar(c));
    const QList<quint32> indexes = made.rawFont.glyphIndexesForString(printable);
    const QList<QPointF> advances = made.rawFont.advancesForGlyphIndexes(indexes);
    for (qsizetype i = 0; i < indexes.size() && i < advances.size(); ++i) {
        made.glyphs[static_cast<std::size_t>(0x20 + i)] = indexes[i];
        made.advances[static_cast<std::size_t>(0x20 + i)] = advances[i].x();
    }
    asciiFonts_.push_back(std::move(made));
    return asciiFonts_.back();
}

void TableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintText(painter, option, index);
    if (option.state & QStyle::State_HasFocus) {
        // The keyboard's place in the table: a ring inside the current cell.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Palette::accent(), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 2, 2);
        painter->restore();
    }
}

bool TableCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = oneLine(index.data(Qt::DisplayRole).toString());
    const QVariant fontValue = index.data(Qt::FontRole);
    const QFontMetricsF metrics(fontValue.isValid() ? fontValue.value<QFont>() : option.font);
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= option.rect.width() - 2 * horizontalPadding) {
        QToolTip::hideText();
        return true;  // the whole text is in view already
    }
    QString shown = index.data(Qt::DisplayRole).toString();
    if (shown.size() > maxToolTipCharacters) shown = shown.left(maxToolTipCharacters) + QStringLiteral("…");
    // As escaped rich text, so that a long text wraps and markup in a cell shows as typed.
    const QString html = QStringLiteral("<qt>") + shown.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
                         QStringLiteral("</qt>");
    QToolTip::showText(event->globalPos(), html, view->viewport(), option.rect);
    return true;
}

void TableCellDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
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
    if (ascii.rawFont.isValid() && plainAscii(text, ascii.glyphs)) {
        QList<quint32> glyphs(text.size());
        QList<QPointF> positions(text.size());
        qreal width = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            glyphs[i] = ascii.glyphs[unit];
            positions[i] = QPointF(width, 0);
            width += ascii.advances[unit];
        }
        if (width <= box.width()) {
            QGlyphRun run;
            run.setRawFont(ascii.rawFont);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            const qreal x = alignment & Qt::AlignRight ? box.right() - width : box.left();
            painter->setPen(colour);
            painter->drawGlyphRun(QPointF(x, baseline), run);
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
