// One pass reads and converts the column, a radix sort orders the entries, and a binary search
// finds a key's run.
#include "analysis/sql/SQLiteColumnLookup.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <functional>

#include "analysis/sql/QueryInterrupt.h"
#include "analysis/sql/SelectedCellReader.h"
#include "engine/operations/RadixSort.h"

namespace {

std::uint64_t mixed(std::uint64_t value) {  // splitmix64's finaliser
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

constexpr std::int64_t kInterruptCheckRows = 1 << 16;

}  // namespace

std::uint32_t SQLiteColumnLookup::keyOf(const SQLiteCell& cell) {
    double number = 0;
    switch (cell.kind) {
        case SQLiteCell::Kind::text:
            return static_cast<std::uint32_t>(mixed(std::hash<std::string_view>()(cell.text) ^ 0x7465787400000000ULL));
        case SQLiteCell::Kind::integer: number = static_cast<double>(cell.integer); break;
        case SQLiteCell::Kind::real: number = cell.real; break;
        case SQLiteCell::Kind::null: break;
    }
    if (number == 0) number = 0.0;  // -0.0 equals 0
    return static_cast<std::uint32_t>(mixed(std::bit_cast<std::uint64_t>(number)));
}

int SQLiteColumnLookup::build(const TabularDataset& dataset, std::int64_t column, ColumnType type,
                              SQLiteCellConverter& converter, const QueryInterrupt* interrupt) {
    assert(dataset.rowCount() < kMaxRows);
    entries_.clear();
    entries_.reserve(static_cast<std::size_t>(dataset.rowCount()));
    SelectedCellReader reader(dataset, {column});
    SQLiteCell cell;
    for (std::int64_t row = 0; row < dataset.rowCount(); ++row) {
        if (row % kInterruptCheckRows == 0 && interrupt && interrupt->isInterrupted()) return SQLITE_INTERRUPT;
        reader.read(row);
        if (const int status = converter.convert(reader.text(0), type, cell); status != SQLITE_OK) return status;
        if (cell.kind == SQLiteCell::Kind::null) continue;
        entries_.push_back({std::uint64_t{keyOf(cell)} << 32 | static_cast<std::uint64_t>(row)});
    }
    radixSortByKey(entries_);
    return SQLITE_OK;
}

std::span<const SQLiteColumnLookup::Entry> SQLiteColumnLookup::candidates(std::uint32_t key) const {
    const auto byKey = [](const Entry& entry, std::uint64_t value) { return (entry.key >> 32) < value; };
    const auto begin = std::lower_bound(entries_.begin(), entries_.end(), std::uint64_t{key}, byKey);
    const auto end = std::lower_bound(begin, entries_.end(), std::uint64_t{key} + 1, byKey);
    return {std::to_address(begin), static_cast<std::size_t>(end - begin)};
}
