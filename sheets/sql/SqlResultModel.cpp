// The SQL result as a table model: texts per visible cell, "∅" for empty values.
#include "sheets/sql/SqlResultModel.h"

#include "ui/CellText.h"
#include "ui/Palette.h"

namespace {
// The first bytes of `value`, at most `limit`, ending on a whole UTF-8 character, on one line.
QString displayText(const std::string& value, std::size_t limit) {
    std::size_t length = value.size();
    if (length > limit) {
        // value[length] is now the first byte left out. While it is a continuation byte
        // (10xxxxxx), the cut falls inside a character, so the loop backs up to that character's
        // lead byte and drops it whole. With limit 256 and a three-byte character at bytes 255 to
        // 257, length goes from 256 to 255.
        length = limit;
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) --length;
    }
    return CellText::oneLine(QString::fromUtf8(value.data(), static_cast<qsizetype>(length)));
}
}  // namespace

SqlResultModel::SqlResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void SqlResultModel::setResult(std::shared_ptr<const SQLQueryResult> result) {
    // The result and its colors change between begin and end, so attached views drop their old
    // indexes and ask for both counts again.
    beginResetModel();
    result_ = std::move(result);
    primary_ = Palette::primaryText();
    tertiary_ = Palette::tertiaryText();
    oddRowShade_ = Palette::secondaryText();
    oddRowShade_.setAlphaF(oddRowShade_.alphaF() * 0.06f);
    endResetModel();
}

int SqlResultModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() || !result_ ? 0 : static_cast<int>(result_->rows.size());
}

int SqlResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !result_ ? 0 : static_cast<int>(result_->columns.size());
}

QVariant SqlResultModel::data(const QModelIndex& index, int role) const {
    if (!result_ || !index.isValid()) return {};
    const auto& row = result_->rows[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<std::size_t>(index.column());
    // The size test must come first: a row shorter than the column list has no row[column] to
    // read, and its missing cells show as empty.
    const bool empty = column >= row.size() || row[column].empty();
    switch (role) {
        case Qt::DisplayRole: return empty ? QStringLiteral("∅") : displayText(row[column], maxDisplayBytes);
        case Qt::ForegroundRole: return empty ? tertiary_ : primary_;
        // Rows count from 0, so the second visible row is the first shaded one; the invalid
        // QVariant on even rows makes the grid's delegate skip its fill.
        case Qt::BackgroundRole: return index.row() % 2 == 1 ? QVariant(oddRowShade_) : QVariant();
        default: return {};
    }
}

QVariant SqlResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!result_ || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || static_cast<std::size_t>(section) >= result_->columns.size()) return {};
    return QString::fromStdString(result_->columns[static_cast<std::size_t>(section)]);
}
