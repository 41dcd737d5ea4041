// The result grid: fixed column widths and row heights, a plain header row, light cell painting.
#include "sheets/sql/SqlResultGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

#include "sheets/sql/SqlResultModel.h"
#include "ui/AsciiGlyphs.h"
#include "ui/Palette.h"

namespace {
constexpr int cellPadding = 8;  // left and right of the text, in the header and in every cell

// Draws a cell's shade and its text, cut by the cell, without any style machinery: the grid
// paints a few hundred of these on every scroll step.
class ResultCellDelegate : public QStyledItemDelegate {
public:
    ResultCellDelegate(const QFont& font, QObject* parent)
        : QStyledItemDelegate(parent), ascii_(font), metrics_(font) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QVariant shade = index.data(Qt::BackgroundRole);
        if (shade.isValid()) painter->fillRect(option.rect, shade.value<QColor>());
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect box = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
        if (ascii_.covers(text)) {
            // Plain text: the whole characters that fit, as cached glyphs, with no shaping or clipping.
            const int baseline = box.top() + (box.height() - metrics_.height()) / 2 + metrics_.ascent();
            const QStringView shown = QStringView(text).left(ascii_.fittingLength(text, box.width()));
            painter->drawGlyphRun(QPointF(box.left(), baseline), ascii_.run(shown));
        } else {
            painter->setFont(ascii_.font());
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {SqlResultGrid::columnWidth, metrics_.height() + 10};
    }

private:
    AsciiGlyphs ascii_;     // the cell font's glyphs for plain text
    QFontMetrics metrics_;  // the cell font's line metrics
};
}  // namespace

SqlResultGrid::SqlResultGrid(SqlResultModel* model, QWidget* parent) : QTableView(parent) {
    setModel(model);
    const QFont cellFont = Palette::captionStyleFont(QFont::Normal, true);
    setItemDelegate(new ResultCellDelegate(cellFont, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);

    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(QFontMetrics(cellFont).height() + 10);  // 5 above and below the text

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setMinimumSectionSize(columnWidth);
    columns->setDefaultSectionSize(columnWidth);
    columns->setStretchLastSection(false);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setTextElideMode(Qt::ElideNone);
    columns->setFont(Palette::captionStyleFont(QFont::DemiBold));
    const QColor controlBackground = palette().color(QPalette::Button);
    // The whole header row, also past the last column, on the control background.
    columns->setStyleSheet(
        QStringLiteral("QHeaderView { background-color: %1; border: none; border-bottom: 1px solid %3; } "
                       "QHeaderView::section { background-color: %1; padding: 6px %2px; "
                       "border: none; border-bottom: 1px solid %3; }")
            .arg(Palette::cssColor(controlBackground))
            .arg(cellPadding)
            .arg(Palette::cssColor(Palette::separator())));
}
