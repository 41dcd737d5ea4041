// FileView: what a user made of one file's view and gets back when the file opens again: the
// column filters (chips), the sort keys and the column layout (order, hidden columns, widths,
// frozen columns).
// It travels as a JSON object whose fields are each optional, so a view stored by another
// version reads back with defaults for what it lacks; a new field is one member here and one
// line each in toJson() and fromJson().
//
//     FileView view{.filters = query.columnFilters, .sortKeys = query.sortKeys, .columns = layout};
//     const FileView back = FileView::fromJson(view.toJson());   // equal to view
#pragma once

#include <QJsonObject>
#include <vector>

#include "app/table/ColumnLayout.h"
#include "engine/operations/ColumnFilter.h"
#include "engine/operations/MultiKeySorting.h"

struct FileView {
    std::vector<ColumnFilter> filters;  // the filter bar's chips, in order
    std::vector<SortKey> sortKeys;      // the sort, first key first
    ColumnLayout columns;               // order, hidden columns and user widths

    // Whether this is how a file first shows: no filters, no sort, the columns as in the file.
    bool isDefault() const { return filters.empty() && sortKeys.empty() && columns.isDefault(); }
    bool operator==(const FileView&) const = default;

    QJsonObject toJson() const;
    // The view `json` describes; parts it lacks or cannot be read are left at their defaults.
    static FileView fromJson(const QJsonObject& json);
};
