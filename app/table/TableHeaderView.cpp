// Header sections: the style's background and frame, then the title's parts fitted to the width.
#include "app/table/TableHeaderView.h"

#include <QPainter>
#include <algorithm>
#include <QStyleOptionHeader>

#include "app/table/RowTableModel.h"

namespace {
constexpr int textMargin = 4;  // between the section's edges and its text
}

TableHeaderView::TableHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // The style must not draw an arrow of its own: paintSection draws it after the badge.
    setSortIndicatorShown(false);
    setSortIndicator(-1, Qt::AscendingOrder);
}

void TableHeaderView::setSortKeys(std::vector<std::pair<int, bool>> keys) {
    if (keys == sortKeys_) return;
    sortKeys_ = std::move(keys);
    viewport()->update();
}

int TableHeaderView::textWidth(int width) const { return std::max(width - 2 * textMargin, 0); }

TableHeaderView::ShownTitle TableHeaderView::shownTitle(int logicalIndex) const {
    ShownTitle shown;
    if (!model()) return shown;
    shown.mark = model()->headerData(logicalIndex, orientation(), RowTableModel::HeaderMarkRole).toString();
    const QString name = model()->headerData(logicalIndex, orientation(), RowTableModel::HeaderNameRole).toString();
    shown.tail = model()->headerData(logicalIndex, orientation(), RowTableModel::HeaderBadgeRole).toString();
    const auto key = std::find_if(sortKeys_.begin(), sortKeys_.end(),
                                  [logicalIndex](const auto& k) { return k.first == logicalIndex; });
    if (sortKeys_.size() > 1 && key != sortKeys_.end()) {
        shown.tail += (key->second ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC")) +
                      QString::number(key - sortKeys_.begin() + 1);
    } else if (sortIndicatorSection() == logicalIndex) {
        shown.tail +=
            sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC");
    }
    const QFontMetrics metrics(font());
    const int width = textWidth(sectionSize(logicalIndex));
    shown.name = metrics.elidedText(name, Qt::ElideRight,
                                    std::max(width - metrics.horizontalAdvance(shown.mark + shown.tail), 0));
    if (shown.name.isEmpty() && !name.isEmpty()) {
        // Too narrow even for "…": the selection mark gives way first (the inspector names the
        // selected column too), and a hint of the name always stays.
        shown.mark.clear();
        shown.name =
            metrics.elidedText(name, Qt::ElideRight, std::max(width - metrics.horizontalAdvance(shown.tail), 0));
        if (shown.name.isEmpty()) shown.name = QStringLiteral("\u2026");
    }
    return shown;
}

void TableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (!rect.isValid()) return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    option.text.clear();
    option.icon = QIcon();
    option.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const QRect textRect = rect.adjusted(textMargin, 0, -textMargin, 0);
    painter->setClipRect(rect);
    painter->setFont(font());
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shownTitle(logicalIndex).text());
    painter->restore();
}
