// FileView as JSON: filters by their command-line operator tokens, so the stored form reads
// like a --where.
#include "app/window/FileView.h"

#include <algorithm>
#include <QJsonArray>

namespace {
QJsonArray integers(const std::vector<int>& values) {
    QJsonArray array;
    for (const int value : values) array.append(value);
    return array;
}

// Elements that are not numbers are skipped, so [3, "x", 1] gives {3, 1}. A missing or non-array
// value gives an empty vector, because toArray() then returns an empty array.
std::vector<int> integersOf(const QJsonValue& json) {
    std::vector<int> values;
    for (const QJsonValue& value : json.toArray())
        if (value.isDouble()) values.push_back(value.toInt());
    return values;
}

QJsonObject filterJson(const ColumnFilter& filter) {
    QJsonObject json{{"column", static_cast<qint64>(filter.column)},
                     {"op", QString::fromLatin1(filterOperatorToken(filter.op))},
                     {"value", QString::fromStdString(filter.value)}};
    // The upper value and the value list are written only when they hold something. filterOf()
    // reads a missing field as empty, so the filter still comes back equal.
    if (!filter.upperValue.empty()) json["upper"] = QString::fromStdString(filter.upperValue);
    if (!filter.values.empty()) {
        QJsonArray values;
        for (const std::string& value : filter.values) values.append(QString::fromStdString(value));
        json["values"] = values;
    }
    return json;
}

// A filter needs a known operator token and a numeric column. Without either there is no result,
// and fromJson() leaves that filter out. The other fields fall back to empty.
std::optional<ColumnFilter> filterOf(const QJsonObject& json) {
    const std::optional<FilterOperator> op = filterOperatorFromToken(json["op"].toString().toStdString());
    if (!op || !json["column"].isDouble()) return std::nullopt;
    ColumnFilter filter{.column = json["column"].toInteger(),
                        .op = *op,
                        .value = json["value"].toString().toStdString(),
                        .upperValue = json["upper"].toString().toStdString(),
                        .values = {}};
    for (const QJsonValue& value : json["values"].toArray()) filter.values.push_back(value.toString().toStdString());
    return filter;
}
}  // namespace

QJsonObject FileView::toJson() const {
    QJsonArray filterArray;
    for (const ColumnFilter& filter : filters) filterArray.append(filterJson(filter));
    QJsonArray sortArray;
    for (const SortKey& key : sortKeys)
        sortArray.append(QJsonObject{{"column", static_cast<qint64>(key.column)}, {"ascending", key.ascending}});
    QJsonObject widths;
    // JSON object keys are strings, so the column number is written as decimal text: width 120 for
    // column 3 becomes {"3": 120}. fromJson() parses the key back into a number.
    for (const auto& [column, width] : columns.widths) widths[QString::number(column)] = width;
    return QJsonObject{{"filters", filterArray},
                       {"sort", sortArray},
                       {"order", integers(columns.order)},
                       {"hidden", integers(columns.hidden)},
                       {"widths", widths},
                       {"frozen", columns.frozen}};
}

// Each part is read on its own, so one unreadable filter or sort key drops out while the rest of
// the view survives. An empty object gives the default view.
FileView FileView::fromJson(const QJsonObject& json) {
    FileView view;
    for (const QJsonValue& value : json["filters"].toArray())
        if (const std::optional<ColumnFilter> filter = filterOf(value.toObject())) view.filters.push_back(*filter);
    for (const QJsonValue& value : json["sort"].toArray()) {
        const QJsonObject key = value.toObject();
        // A sort key without a column is meaningless and is skipped; one without a direction sorts
        // ascending.
        if (key["column"].isDouble())
            view.sortKeys.push_back(SortKey{key["column"].toInteger(), key["ascending"].toBool(true)});
    }
    view.columns.order = integersOf(json["order"]);
    view.columns.hidden = integersOf(json["hidden"]);
    const QJsonObject widths = json["widths"].toObject();
    for (auto width = widths.begin(); width != widths.end(); ++width) {
        bool isNumber = false;
        // toInt() returns 0 for text that is no number, which is also a valid key here. The flag
        // tells the two apart, so a key such as "abc" does not set the width of column 0.
        const int column = width.key().toInt(&isNumber);
        if (isNumber && width.value().isDouble()) view.columns.widths[column] = width.value().toInt();
    }
    // A missing or non-numeric count reads as 0, and a negative one is raised to 0.
    view.columns.frozen = std::max(json["frozen"].toInt(0), 0);
    return view;
}
