// TableCellDelegate: draws a table cell on one line. Cell texts may hold line breaks (quoted
// fields); the table shows them as spaces and cuts the text at the tail.
#pragma once

#include <QStyledItemDelegate>

class TableCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
