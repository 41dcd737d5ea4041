/*
 * Adjusts the style option after the base class has filled it, so only the drawn text changes and
 * the model's text keeps its line breaks.
 */
#include "app/TableCellDelegate.h"

void TableCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    option->features &= ~QStyleOptionViewItem::WrapText;
    option->textElideMode = Qt::ElideRight;
    QString& text = option->text;
    // Characters are replaced one for one, so a CR LF pair shows as two spaces.
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
}
