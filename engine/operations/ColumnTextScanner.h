// forEachColumnText: the one loop behind column extraction, sorting and statistics. It hands
// over the text of one column for each listed row, as extractColumnValues defines it, without
// building a list of strings: delimited rows are read from the raw bytes, a batch at a time
// (DelimitedColumnLocator finds most fields, the field reader reads the rest), JSON rows through
// TabularDataset::row.
//
//     forEachColumnText(dataset, 7, indices, [&](std::string_view text, bool inData) { ... });
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

#include "engine/formats/delimited/DelimitedColumnLocator.h"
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
    const DelimitedColumnLocator locator(dataset.data.view(), dataset.delimiter, column,
                                         dataset.loadFacts.uniformFieldCount);
    const std::int64_t rowCount = dataset.rowCount();
    const std::uint64_t byteCount = dataset.data.size();
    constexpr std::size_t kBatch = 256;
    std::int64_t rows[kBatch];  // the batch's rows in range, in order
    std::string_view fields[kBatch];
    bool inRange[kBatch];
    auto next = std::begin(indices);
    const auto last = std::end(indices);
    while (next != last) {
        std::size_t listed = 0;
        std::size_t located = 0;
        for (; listed < kBatch && next != last; ++listed, ++next) {
            const std::int64_t index = *next;
            inRange[listed] = index >= 0 && index < rowCount;
            if (inRange[listed]) rows[located++] = index;
        }
        locator.locate(dataset.rowOffsets.data(), dataset.rowLengths.data(), rows, located, fields);
        std::size_t row = 0;
        for (std::size_t i = 0; i < listed; ++i) {
            if (!inRange[i]) {
                visit(std::string_view(), true);
                continue;
            }
            const std::string_view field = fields[row];
            const auto index = static_cast<std::size_t>(rows[row++]);
            if (!DelimitedColumnLocator::isUnresolved(field)) {
                visit(field, true);
                continue;
            }
            const std::uint64_t start = dataset.rowOffsets[index];
            const std::uint64_t end = std::min<std::uint64_t>(start + dataset.rowLengths[index], byteCount);
            const DelimitedFieldReader::Field read = reader.field(start, end, column);
            visit(read.text, read.inData);
        }
    }
}
