#include "app/table/TableCellDelegate.h"

#include <QBrush>
#include <algorithm>
#include <QFontMetricsF>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "app/table/CellMatchHighlighter.h"
#include "app/table/RowTableModel.h"
#include "ui/CellText.h"
#include "ui/Palette.h"

namespace {
constexpr qreal horizontalPadding = 4;  // half of the 8-point gap between neighbouring cells
}  // namespace

const AsciiGlyphs& TableCellDelegate::asciiGlyphs(const QFont& font) const {
    for (const AsciiGlyphs& known : asciiFonts_) {
        if (known.font() == font) return known;
    }
    asciiFonts_.emplace_back(font);
    return asciiFonts_.back();
}

void TableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintText(painter, option, index);
    bool focused = option.state & QStyle::State_HasFocus;
    // The frozen columns' view never takes the keyboard: its current cell shows the ring while
    // the table under it has the focus, or a frozen current cell would show none.
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    if (!focused && view && view->focusPolicy() == Qt::NoFocus && view->parentWidget() &&
        view->parentWidget()->hasFocus() && view->currentIndex() == index)
        focused = true;
    if (focused) {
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
    const QString text = CellText::oneLine(index.data(Qt::DisplayRole).toString());
    const QVariant fontValue = index.data(Qt::FontRole);
    const QFontMetricsF metrics(fontValue.isValid() ? fontValue.value<QFont>() : option.font);
    if (text.isEmpty() || metrics.horizontalAdvance(text) <= option.rect.width() - 2 * horizontalPadding) {
        QToolTip::hideText();
        return true;  // the whole text is in view already
    }
    QString shown = index.data(Qt::DisplayRole).toString();
    if (shown.size() > maxToolTipCharacters) shown = shown.left(maxToolTipCharacters) + QStringLiteral("…");
    // As escaped rich text, so that a long text wraps and markup in a cell shows as typed.
    const QString html =
        QStringLiteral("<qt>") + shown.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) + QStringLiteral("</qt>");
    QToolTip::showText(event->globalPos(), html, view->viewport(), option.rect);
    return true;
}

void TableCellDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    // The view has filled alternating rows already; the selection is filled here because not
    // every style paints it behind the item.
    if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));

    const QVariant display = index.data(Qt::DisplayRole);
    if (!display.isValid()) return;
    const QString text = CellText::oneLine(display.toString());
    const QVariant fontValue = index.data(Qt::FontRole);
    const QFont font = fontValue.isValid() ? fontValue.value<QFont>() : option.font;
    const QVariant colourValue = index.data(Qt::ForegroundRole);
    QColor colour =
        colourValue.isValid() ? colourValue.value<QBrush>().color() : option.palette.color(group, QPalette::Text);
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
            paintMatches(painter, option, index, text, text, x, metrics, &ascii);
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
    paintMatches(painter, option, index, text, shown, x, metrics, nullptr);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(QPointF(x, baseline), shown);
    painter->restore();
}

void TableCellDelegate::paintMatches(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                     const QString& text, const QString& shown, qreal x, const QFontMetricsF& metrics,
                                     const AsciiGlyphs* ascii) const {
    // Model column c + 1 shows dataset column c; the row-number column holds no matches.
    const int column = index.column() - 1;
    if (!highlighter_ || column < 0 || !highlighter_->appliesTo(column)) return;
    if (index.data(RowTableModel::EmptyCellRole).toBool()) return;  // "∅" stands for no text
    const auto ranges = highlighter_->ranges(column, text);
    if (ranges.empty()) return;
    // Of an elided text, the characters before the final "…" are the cell's own.
    const qsizetype visible = shown.size() == text.size() ? shown.size() : std::max<qsizetype>(shown.size() - 1, 0);
    const auto advance = [&](qsizetype characters) {
        const QString part = shown.left(characters);
        return ascii ? ascii->width(part) : metrics.horizontalAdvance(part);
    };
    const QColor tint = Palette::matchHighlight(option.palette.color(QPalette::Base));
    const QRectF cell(option.rect);
    for (const CellMatchHighlighter::Range& range : ranges) {
        if (range.start >= visible) break;
        const qreal left = x + advance(range.start);
        const qreal right = x + advance(std::min(range.start + range.length, visible));
        painter->fillRect(QRectF(left, cell.top() + 3, right - left, cell.height() - 6), tint);
    }
}
