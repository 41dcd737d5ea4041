// TableCellDelegate: paints one table cell on one line. It reads the text, font, colour and
// alignment roles and draws them directly: the generic item painter lays every cell out as a
// paragraph, which is too slow for scrolling a full page of new rows per frame.
// Line breaks and tabs inside a cell are shown as spaces; long texts are cut at the tail, and
// such a cell shows its whole text (up to maxToolTipCharacters) as a tooltip. The current cell
// carries a focus ring while the table has the keyboard focus.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QStyledItemDelegate>
#include <array>
#include <vector>

class TableCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr qsizetype maxToolTipCharacters = 4000;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The cell's text in its font, colour and alignment, on the selection when selected.
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // Glyphs and advances of the printable ASCII characters in one font, so that plain cells are
    // measured and drawn without shaping them.
    struct AsciiGlyphs {
        QFont font;                          // the font the tables belong to
        QRawFont rawFont;                    // its raw form for glyph runs
        std::array<quint32, 128> glyphs{};   // glyph index per character; 0 when missing
        std::array<qreal, 128> advances{};   // horizontal advance per character
    };

    // The tables for `font`, built on first use (the model uses a handful of fonts).
    const AsciiGlyphs& asciiGlyphs(const QFont& font) const;

    mutable std::vector<AsciiGlyphs> asciiFonts_;  // one per font seen
};
