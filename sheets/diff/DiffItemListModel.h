// DiffItemListModel: the items of one comparison as a flat list model, optionally narrowed to one
// kind. It holds the listing by shared pointer and answers every question in constant time, so
// a list of hundreds of thousands of items costs nothing to filter or to show.
//
// Display role: the item's first line ("MODIFIED  id: 7"); DetailRole: its further lines as a
// string list ("qty: 1 → 2" per changed cell, "∅" for an empty value; or the row's cells joined
// with " | ").
#pragma once

#include <QAbstractListModel>
#include <memory>
#include <optional>

#include "sheets/diff/DiffListing.h"

class DiffItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DetailRole = Qt::UserRole + 1 };

    explicit DiffItemListModel(QObject* parent = nullptr);

    // Shows the listing's items (none for null), narrowed to `filter` when it is set.
    void setListing(std::shared_ptr<const DiffListing> listing, std::optional<DiffRowKind> filter);
    void setFilter(std::optional<DiffRowKind> filter);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The item at list row `row`; the row must be valid.
    const DiffRowItem& itemAt(int row) const;
    // The character length of that item's row text (DiffListing::rowTextLengths).
    std::uint32_t rowTextLengthAt(int row) const;
    // The key column name of the shown result, as a text.
    const QString& keyColumnName() const { return keyColumnName_; }

private:
    std::uint32_t positionOf(int row) const;

    std::shared_ptr<const DiffListing> listing_;  // null: nothing to show
    std::optional<DiffRowKind> filter_;           // when set, only this kind is listed
    QString keyColumnName_;                       // listing_->result.keyColumnName
};
