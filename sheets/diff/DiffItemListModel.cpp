/*
 * Serves a shared comparison listing to Qt's views without copying its items. A list row goes
 * through positionOf() to a place in result.items, where the item and its text length are read, so
 * a new filter only changes which index is used. Listing and filter change inside a model reset,
 * because a row may then mean another item.
 */
#include "sheets/diff/DiffItemListModel.h"

#include <QStringList>

#include "sheets/diff/DiffKindStyle.h"

DiffItemListModel::DiffItemListModel(QObject* parent) : QAbstractListModel(parent) {}

void DiffItemListModel::setListing(std::shared_ptr<const DiffListing> listing, std::optional<DiffRowKind> filter) {
    beginResetModel();
    listing_ = std::move(listing);
    filter_ = filter;
    keyColumnName_ = listing_ ? QString::fromStdString(listing_->result.keyColumnName) : QString();
    endResetModel();
}

void DiffItemListModel::setFilter(std::optional<DiffRowKind> filter) {
    // Views drop their selection on a reset, so an unchanged filter must not cause one.
    if (filter == filter_) return;
    beginResetModel();
    filter_ = filter;
    endResetModel();
}

int DiffItemListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !listing_) return 0;
    const std::size_t count = filter_ ? listing_->itemsOf(*filter_).size() : listing_->result.items.size();
    return static_cast<int>(count);
}

// With a filter, `row` indexes that kind's position list: if items 1 and 3 are the removed ones,
// row 1 gives 3. Neither the row nor a null listing is checked here.
std::uint32_t DiffItemListModel::positionOf(int row) const {
    return filter_ ? listing_->itemsOf(*filter_)[static_cast<std::size_t>(row)] : static_cast<std::uint32_t>(row);
}

const DiffRowItem& DiffItemListModel::itemAt(int row) const { return listing_->result.items[positionOf(row)]; }

std::uint32_t DiffItemListModel::rowTextLengthAt(int row) const { return listing_->rowTextLengths[positionOf(row)]; }

QVariant DiffItemListModel::data(const QModelIndex& index, int role) const {
    // rowCount() is 0 without a listing, so this test also keeps itemAt() from dereferencing null.
    if (!index.isValid() || index.row() >= rowCount()) return QVariant();
    const DiffRowItem& item = itemAt(index.row());
    if (role == Qt::DisplayRole) {
        return DiffKindStyle::badgeText(item.kind) + QStringLiteral("  ") + keyColumnName_ + QStringLiteral(": ") +
               QString::fromStdString(item.key);
    }
    if (role == DetailRole) {
        if (item.kind != DiffRowKind::modified) return QStringList{rowText(item)};
        QStringList lines;
        for (const CellChange& change : item.cellChanges) {
            lines << QString::fromStdString(change.columnName) + QStringLiteral(": ") +
                         shownCellValue(change.oldValue) + QStringLiteral(" → ") + shownCellValue(change.newValue);
        }
        return lines;
    }
    return QVariant();
}
