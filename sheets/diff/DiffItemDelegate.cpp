/*
 * Paints the items of the diff list: a badge and the key on the first line, then one line per
 * changed cell for a modified row, or one or two lines of the row's text for the other kinds.
 * sizeHint() reserves the height that paint() fills, so both must build on the same line heights,
 * spacing and rowTextLines(). Fonts and heights are measured once in the constructor. Badge
 * pixmaps and column labels are cached as painting first needs them.
 */
#include "sheets/diff/DiffItemDelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <algorithm>

#include "sheets/diff/DiffItemListModel.h"
#include "sheets/diff/DiffKindStyle.h"
#include "ui/Palette.h"
#include "ui/SymbolIcon.h"

namespace {
constexpr int kBadgeHorizontalPadding = 6;
constexpr int kBadgeVerticalPadding = 2;
constexpr int kBadgeToKey = 8;
constexpr int kChangeSpacing = 6;
constexpr int kArrowSide = 10;  // caption2 size
constexpr qreal kBadgeFillOpacity = 0.16;
constexpr qsizetype kMaximumCachedColumnLabels = 1024;

// The cast is unchecked: the view has to use a DiffItemListModel directly, as a proxy model in
// between would make it invalid.
const DiffItemListModel* listModel(const QModelIndex& index) {
    return static_cast<const DiffItemListModel*>(index.model());
}

// Scales the alpha the colour already has: 0.5 with an opacity of 0.16 becomes 0.08.
QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

// Draws `text` (already fitted) left-aligned and vertically centred in `box`.
void drawLine(QPainter* painter, const QRectF& box, const QFont& font, const QColor& color, const QString& text) {
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}
}  // namespace

DiffItemDelegate::DiffItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), badgeFont_(Palette::caption2Font(QFont::Bold)),
      columnFont_(Palette::captionStyleFont(QFont::Medium)),
      oldValueFont_(Palette::captionStyleFont(QFont::Normal, true)), key_(Palette::calloutFont(QFont::DemiBold, true)),
      value_(Palette::captionStyleFont(QFont::Normal, true)) {
    // Apart from the strike-out this is the font of value_, so old values can be measured and
    // elided with value_ too.
    oldValueFont_.setStrikeOut(true);
    badgeHeight_ = QFontMetrics(badgeFont_).height() + 2 * kBadgeVerticalPadding;
    firstLineHeight_ = std::max(badgeHeight_, QFontMetrics(key_.font()).height());
    // The tallest of column name, value and arrow sets the height, so none of them is cut.
    changeLineHeight_ =
        std::max({QFontMetrics(columnFont_).height(), QFontMetrics(value_.font()).height(), kArrowSide});
    rowLineHeight_ = QFontMetrics(value_.font()).height();
    arrow_ = SymbolIcon::tinted("arrow.right", Palette::secondaryText(), kArrowSide);
}

// Takes the viewport's width when there is an item view, so that sizeHint() and paint() arrive at
// the same number of lines. The floor of 1 keeps the width positive in a very narrow view.
int DiffItemDelegate::textWidth(const QStyleOptionViewItem& option) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return std::max(width - 2 * kHorizontalInset, 1);
}

// Estimates from the length alone, so sizeHint() need not build the row's text. With 7-pixel
// characters, 100 of them need 700 pixels: one line at width 700, two at 600. Longer texts stay at
// two lines and are elided.
int DiffItemDelegate::rowTextLines(std::uint32_t length, int width) const {
    return static_cast<qreal>(length) * value_.characterWidth() > width ? 2 : 1;
}

QSize DiffItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DiffItemListModel* model = listModel(index);
    const DiffRowItem& item = model->itemAt(index.row());
    int height = 2 * kVerticalPadding + firstLineHeight_;
    if (item.kind == DiffRowKind::modified) {
        // Each change brings its own spacing, so three changes add three gaps and three lines.
        height += static_cast<int>(item.cellChanges.size()) * (kLineSpacing + changeLineHeight_);
    } else {
        height += kLineSpacing + rowTextLines(model->rowTextLengthAt(index.row()), textWidth(option)) * rowLineHeight_;
    }
    return QSize(textWidth(option), height);
}

void DiffItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const DiffItemListModel* model = listModel(index);
    const DiffRowItem& item = model->itemAt(index.row());
    painter->save();
    // Keeps this item's drawing out of its neighbours; the restore at the end also undoes the font
    // and pen changes.
    painter->setClipRect(option.rect);

    const int left = option.rect.left() + kHorizontalInset;
    const int width = option.rect.width() - 2 * kHorizontalInset;
    int top = option.rect.top() + kVerticalPadding;
    paintFirstLine(painter, QRect(left, top, width, firstLineHeight_), index);
    top += firstLineHeight_ + kLineSpacing;
    if (item.kind == DiffRowKind::modified) {
        for (const CellChange& change : item.cellChanges) {
            if (top > option.rect.bottom()) break;
            paintChangeLine(painter, QRect(left, top, width, changeLineHeight_), change);
            top += changeLineHeight_ + kLineSpacing;
        }
    } else {
        // The same call as in sizeHint(), so the text gets just the lines that were reserved for
        // it.
        const int lines = rowTextLines(model->rowTextLengthAt(index.row()), textWidth(option));
        paintRowText(painter, QRect(left, top, width, lines * rowLineHeight_), lines, rowText(item));
    }

    // A hairline between items.
    painter->setPen(withOpacity(Palette::primaryText(), 0.08));
    // bottom() is the last pixel row inside the rectangle, so adding 0.5 puts the line on that
    // row's centre: with top 0 and height 40, y is 39.5.
    painter->drawLine(QPointF(left, option.rect.bottom() + 0.5), QPointF(left + width, option.rect.bottom() + 0.5));
    painter->restore();
}

// Keeps one pixmap per kind, all for a single pixel ratio. A different ratio, as on another
// screen, drops them all, so the returned reference holds only until then. `kind` is used as an
// index and must be a valid DiffRowKind value.
const QPixmap& DiffItemDelegate::badge(int kind, qreal pixelRatio) const {
    if (badgeRatio_ != pixelRatio) {
        badges_ = {};
        badgeRatio_ = pixelRatio;
    }
    QPixmap& pixmap = badges_[static_cast<std::size_t>(kind)];
    if (!pixmap.isNull()) return pixmap;
    const auto rowKind = static_cast<DiffRowKind>(kind);
    const QString text = DiffKindStyle::badgeText(rowKind);
    const QColor color = DiffKindStyle::color(rowKind);
    const QSize size(QFontMetrics(badgeFont_).horizontalAdvance(text) + 2 * kBadgeHorizontalPadding, badgeHeight_);
    // The pixmap is sized in device pixels but drawn in logical ones: a 50 × 18 badge at ratio 2
    // has 100 × 36 pixels, and the painter still works in 50 × 18.
    pixmap = QPixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, kBadgeFillOpacity));
    const QRectF capsule(QPointF(0, 0), QSizeF(size));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(badgeFont_);
    painter.setPen(color);
    painter.drawText(capsule, Qt::AlignCenter, text);
    return pixmap;
}

// The reference points into the cache, and a later call may clear or grow it, so use it before
// asking for another label. A full cache is emptied as a whole, which bounds its memory without
// tracking which labels are in use.
const QStaticText& DiffItemDelegate::columnLabel(const std::string& columnName) const {
    const QString name = QString::fromStdString(columnName);
    auto found = columnLabels_.find(name);
    if (found != columnLabels_.end()) return *found;
    if (columnLabels_.size() >= kMaximumCachedColumnLabels) columnLabels_.clear();
    QStaticText label(name + QLatin1Char(':'));
    // Without this, a column name containing markup could be laid out as rich text instead of
    // being shown literally.
    label.setTextFormat(Qt::PlainText);
    label.setPerformanceHint(QStaticText::AggressiveCaching);
    // Lays the label out in the font it is drawn with, so that size() gives the width
    // paintChangeLine() plans with.
    label.prepare(QTransform(), columnFont_);
    return *columnLabels_.insert(name, label);
}

void DiffItemDelegate::paintFirstLine(QPainter* painter, const QRect& line, const QModelIndex& index) const {
    const DiffItemListModel* model = listModel(index);
    const DiffRowItem& item = model->itemAt(index.row());
    const QPixmap& capsule = badge(static_cast<int>(item.kind), painter->device()->devicePixelRatioF());
    const QSizeF capsuleSize = capsule.deviceIndependentSize();
    painter->drawPixmap(QPointF(line.left(), line.top() + (line.height() - capsuleSize.height()) / 2), capsule);

    const qreal keyLeft = line.left() + capsuleSize.width() + kBadgeToKey;
    const QRectF box(keyLeft, line.top(), line.right() - keyLeft, line.height());
    const QString text = model->keyColumnName() + QStringLiteral(": ") + QString::fromStdString(item.key);
    drawLine(painter, box, key_.font(), Palette::primaryText(), key_.elided(text, box.width()));
}

void DiffItemDelegate::paintChangeLine(QPainter* painter, const QRect& line, const CellChange& change) const {
    const QString oldValue = shownCellValue(change.oldValue);
    const QString newValue = shownCellValue(change.newValue);

    // The column name keeps up to a third of the line; the two values share what is left.
    const QStaticText& column = columnLabel(change.columnName);
    const qreal columnWidth = std::min<qreal>(column.size().width(), line.width() / 3.0);
    // Three gaps separate column, old value, arrow and new value. On a 300-pixel line a 60-pixel
    // label leaves 300 - 60 - 10 - 18 = 212 for both values.
    const qreal valuesWidth = std::max<qreal>(line.width() - columnWidth - kArrowSide - 3 * kChangeSpacing, 0);
    qreal oldWidth = value_.width(oldValue);
    qreal newWidth = value_.width(newValue);
    // Only a value wider than half gives way, and it gets all that the other leaves. With 212
    // pixels, widths 150 and 150 become 106 each, while 180 and 50 become 162 and 50. In the last
    // branch the new value must be the wide one, since the sum is too large and the old value fits
    // its half.
    if (oldWidth + newWidth > valuesWidth) {
        const qreal half = valuesWidth / 2;
        if (oldWidth > half && newWidth > half) {
            oldWidth = half;
            newWidth = valuesWidth - half;
        } else if (oldWidth > half) {
            oldWidth = valuesWidth - newWidth;
        } else {
            newWidth = valuesWidth - oldWidth;
        }
    }

    qreal x = line.left();
    painter->setFont(columnFont_);
    painter->setPen(Palette::secondaryText());
    // The cached label cannot be elided, so it serves only when it fits whole; otherwise the name
    // is shortened and drawn as ordinary text.
    if (column.size().width() <= columnWidth) {
        painter->drawStaticText(QPointF(x, line.top() + (line.height() - column.size().height()) / 2), column);
    } else {
        const QString label = QString::fromStdString(change.columnName) + QLatin1Char(':');
        drawLine(painter, QRectF(x, line.top(), columnWidth, line.height()), columnFont_, Palette::secondaryText(),
                 QFontMetricsF(columnFont_).elidedText(label, Qt::ElideRight, columnWidth));
    }
    x += columnWidth + kChangeSpacing;
    drawLine(painter, QRectF(x, line.top(), oldWidth, line.height()), oldValueFont_, Palette::red(),
             value_.elided(oldValue, oldWidth));
    x += std::min(oldWidth, value_.width(oldValue)) + kChangeSpacing;
    painter->drawPixmap(QPointF(x, line.top() + (line.height() - kArrowSide) / 2.0), arrow_);
    x += kArrowSide + kChangeSpacing;
    drawLine(painter, QRectF(x, line.top(), newWidth, line.height()), value_.font(), Palette::green(),
             value_.elided(newValue, newWidth));
}

void DiffItemDelegate::paintRowText(QPainter* painter, const QRect& area, int lines, const QString& text) const {
    // Only the start of a long row can show: fit no more than the allowed lines can hold.
    const auto perLine = static_cast<qsizetype>(area.width() / std::max(value_.characterWidth(), 1.0)) + 1;
    // Keeps one line's worth more than can show, so a cut text still overflows the last line and
    // gets its ellipsis. At 600 pixels and 7 per character, perLine is 85 + 1 = 86, and two lines
    // keep 258 characters.
    QString remaining = text.left(perLine * (lines + 1));
    int top = area.top();
    for (int line = 0; line < lines && !remaining.isEmpty(); ++line) {
        const bool last = line == lines - 1;
        const QString shown = last ? value_.elided(remaining, area.width())
                                   : remaining.left(value_.firstLineLength(remaining, area.width()));
        drawLine(painter, QRectF(area.left(), top, area.width(), rowLineHeight_), value_.font(),
                 Palette::secondaryText(), shown);
        // A line before the last shows an exact prefix, so the next one continues without losing
        // or repeating a character.
        remaining = remaining.mid(shown.size());
        top += rowLineHeight_;
    }
}
