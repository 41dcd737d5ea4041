// TableCellDelegate: paints one table cell on one line. It reads the text, font, colour and
// alignment roles and draws them directly: the generic item painter lays every cell out as a
// paragraph, which is too slow for scrolling a full page of new rows per frame.
// Line breaks and tabs inside a cell are shown as spaces; long texts are cut at the tail, and
// such a cell shows its whole text (up to maxToolTipCharacters) as a tooltip. The current cell
// carries a focus ring while the table has the keyboard focus. With a highlighter set, the
// characters the search or a text filter matched get a tinted background.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <vector>

#include "ui/AsciiGlyphs.h"

class CellMatchHighlighter;

class TableCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr qsizetype maxToolTipCharacters = 4000;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Tints the matches `highlighter` finds (null: none); it must outlive the delegate's use.
    void setHighlighter(const CellMatchHighlighter* highlighter) { highlighter_ = highlighter; }

private:
    // The cell's text in its font, colour and alignment, on the selection when selected.
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The ASCII glyph tables for `font`, built on first use (the model uses a handful of fonts).
    const AsciiGlyphs& asciiGlyphs(const QFont& font) const;

    // Fills the tint behind the matches in `text` (the cell's one-line text) of which `shown`
    // is drawn from `x` on: `shown` is `text` or its elided form ending in "…".
    void paintMatches(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                      const QString& text, const QString& shown, qreal x, const QFontMetricsF& metrics,
                      const AsciiGlyphs* ascii) const;

    mutable std::vector<AsciiGlyphs> asciiFonts_;        // one per font seen
    const CellMatchHighlighter* highlighter_ = nullptr;  // the matches to tint, or none
};
