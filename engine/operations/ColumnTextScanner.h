// forEachColumnText: the one loop behind column extraction, sorting and statistics. It hands
// over the text of one column for each listed row, as extractColumnValues defines it, without
// building a list of strings: delimited rows are read field by field from the raw bytes, JSON
// rows through TabularDataset::row.
//
//     forEachColumnText(dataset, 7, indices, [&](std::string_view text, bool inData) { ... });
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/formats/delimited/DelimitedFieldReader.h"
#include "engine/core/TabularDataset.h"

// The row indices first … first + count − 1 as a sized range, for forEachColumnText without
// building a list. Written out rather than std::views::iota, which clang 14 cannot compile
// against GCC 12's standard library.
struct RowIndexRange {
    struct Iterator {
        std::int64_t value;
        std::int64_t operator*() const { return value; }
        Iterator& operator++() {
            ++value;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return value != other.value; }
    };
    std::int64_t first;
    std::int64_t count;
    Iterator begin() const { return {first}; }
    Iterator end() const { return {first + count}; }
    std::size_t size() const { return static_cast<std::size_t>(count); }
};

// Calls visit(text, inData) once per index, in order. `indices` is any sized range of row
// indices: a list, or std::views::iota for all rows without building one. `text` lives until the
// next call unless `inData` is true, in which case it points into dataset.data (or is empty) and
// lives as long as the dataset.
template <typename Indices, typename Visit>
void forEachColumnText(const TabularDataset& dataset, std::int64_t column, const Indices& indices, Visit&& visit) {
    if (column < 0 || column >= dataset.columnCount()) {
        for (std::size_t i = 0; i < std::size(indices); ++i) visit(std::string_view(), true);
        return;
    }
    if (dataset.format == TabularFormat::jsonl || dataset.format == TabularFormat::json) {
        const auto position = static_cast<std::size_t>(column);
        for (std::int64_t index : indices) {
            const RowCellsPtr cells = dataset.row(index);
            visit(position < cells->size() ? std::string_view((*cells)[position]) : std::string_view(), false);
        }
        return;
    }
    DelimitedFieldReader reader(dataset.data.view(), dataset.delimiter);
    const std::int64_t rowCount = dataset.rowCount();
    const std::uint64_t byteCount = dataset.data.size();
    for (std::int64_t index : indices) {
        if (index < 0 || index >= rowCount) {
            visit(std::string_view(), true);
            continue;
        }
        const std::uint64_t start = dataset.rowOffsets[static_cast<std::size_t>(index)];
        const std::uint64_t end =
            std::min<std::uint64_t>(start + dataset.rowLengths[static_cast<std::size_t>(index)], byteCount);
        if (start >= end) {
            visit(std::string_view(), true);
            continue;
        }
        const DelimitedFieldReader::Field field = reader.field(start, end, column);
        visit(field.text, field.inData);
    }
}
