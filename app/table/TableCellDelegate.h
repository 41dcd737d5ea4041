// TableCellDelegate: paints one table cell on one line. It reads the text, font, colour and
// alignment roles and draws them directly: the generic item painter lays every cell out as a
// paragraph, which is too slow for scrolling a full page of new rows per frame.
// Line breaks inside a cell (quoted fields) are shown as spaces; long texts are cut at the tail.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <vector>

#include "ui/AsciiGlyphs.h"

class TableCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The ASCII glyph tables for `font`, built on first use (the model uses a handful of fonts).
    const AsciiGlyphs& asciiGlyphs(const QFont& font) const;

    mutable std::vector<AsciiGlyphs> asciiFonts_;  // one per font seen
};
