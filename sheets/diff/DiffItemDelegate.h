// DiffItemDelegate: paints one item of the diff sheet's list (a DiffItemListModel row):
// - a line with the kind's badge (ADDED, REMOVED, MODIFIED on a capsule of its colour) and
//   "keyColumnName: key" in the semibold monospaced callout font;
// - for a modified item, one line per changed cell: "column:", the old value struck through in
//   red, an arrow, the new value in green ("∅" for an empty value);
// - for an added or removed item, the row's cells joined with " | " on at most two lines.
// Row heights come from the item's shape alone (its kind, number of changes and row-text
// length), so the list can lay out hundreds of thousands of items without measuring text. What
// every item repeats (badges, column names) is drawn from caches, and monospaced texts are
// fitted by counting characters, so painting a page stays cheap while scrolling.
#pragma once

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <array>

#include "sheets/diff/DiffMonospacedText.h"

struct CellChange;

class DiffItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DiffItemDelegate(QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kHorizontalInset = 12;  // the list row's inset on each side
    static constexpr int kVerticalPadding = 3;   // above and below an item
    static constexpr int kLineSpacing = 4;       // between an item's lines

private:
    // Lines the row text of an added or removed item takes at `textWidth`: 1 or 2.
    int rowTextLines(std::uint32_t length, int textWidth) const;
    int textWidth(const QStyleOptionViewItem& option) const;
    void paintFirstLine(QPainter* painter, const QRect& line, const QModelIndex& index) const;
    void paintChangeLine(QPainter* painter, const QRect& line, const CellChange& change) const;
    void paintRowText(QPainter* painter, const QRect& area, int lines, const QString& text) const;
    // The badge of `kind` (capsule and text) at the painter's pixel ratio.
    const QPixmap& badge(int kind, qreal pixelRatio) const;
    // "column:" laid out once per column name.
    const QStaticText& columnLabel(const std::string& columnName) const;

    QFont badgeFont_;           // caption2 bold
    QFont columnFont_;          // caption medium
    QFont oldValueFont_;        // monospaced caption, struck through
    DiffMonospacedText key_;    // monospaced callout, semibold
    DiffMonospacedText value_;  // monospaced caption: cell values and row texts
    int badgeHeight_ = 0;       // badge text plus 2 points above and below
    int firstLineHeight_ = 0;
    int changeLineHeight_ = 0;
    int rowLineHeight_ = 0;
    QPixmap arrow_;  // "arrow.right" in the secondary colour

    mutable std::array<QPixmap, 3> badges_;             // by DiffRowKind
    mutable qreal badgeRatio_ = 0;                      // the pixel ratio badges_ were made for
    mutable QHash<QString, QStaticText> columnLabels_;  // bounded: emptied when it grows large
};
