// The build reads and converts the column on every core, each range writing its entries in place
// (texts that need SQLite's own affinity are set aside and converted afterwards on the query's
// connection, which serves one thread), sorts the entries by key with the parallel radix sort and
// lays a directory over them by the key's top bits: about one bucket per entry, so a look-up is a
// directory read and a search among the one or two entries of its bucket.
#include "analysis/sql/SQLiteColumnLookup.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <functional>

#include "analysis/sql/QueryInterrupt.h"
#include "analysis/sql/SelectedCellReader.h"
#include "engine/core/parallel/ParallelRanges.h"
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

// One range's share of the build: how many entries it wrote from its first row on, the rows
// whose texts need SQLite's affinity, and the status that stopped it.
struct RangeEntries {
    std::size_t written = 0;
    std::vector<std::uint32_t> deferred;
    int status = SQLITE_OK;
};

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
    const auto rowCount = static_cast<std::size_t>(dataset.rowCount());
    const auto entryOf = [](const SQLiteCell& cell, std::size_t row) {
        return Entry{std::uint64_t{keyOf(cell)} << 32 | static_cast<std::uint64_t>(row)};
    };
    entries_.clear();
    bucketStart_.clear();
    entries_.resize(rowCount);
    const std::vector<std::size_t> starts = ParallelRanges::boundaries(rowCount);
    std::vector<RangeEntries> ranges(starts.size() - 1);
    ParallelRanges::forEachIndex(ranges.size(), [&](std::size_t r) {
        RangeEntries& range = ranges[r];
        SelectedCellReader reader(dataset, {column});
        SQLiteCell cell;
        Entry* out = entries_.data() + starts[r];
        for (std::size_t row = starts[r]; row < starts[r + 1]; ++row) {
            if ((row - starts[r]) % kInterruptCheckRows == 0 && interrupt && interrupt->isInterrupted()) {
                range.status = SQLITE_INTERRUPT;
                return;
            }
            reader.read(static_cast<std::int64_t>(row));
            if (!SQLiteCellConverter::convertPlain(reader.text(0), type, cell)) {
                range.deferred.push_back(static_cast<std::uint32_t>(row));
            } else if (cell.kind != SQLiteCell::Kind::null) {
                *out++ = entryOf(cell, row);
            }
        }
        range.written = static_cast<std::size_t>(out - (entries_.data() + starts[r]));
    });
    // Close the gaps the ranges left, then add the texts set aside.
    std::size_t count = 0;
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        if (ranges[r].status != SQLITE_OK) return ranges[r].status;
        std::copy(entries_.begin() + static_cast<std::ptrdiff_t>(starts[r]),
                  entries_.begin() + static_cast<std::ptrdiff_t>(starts[r] + ranges[r].written),
                  entries_.begin() + static_cast<std::ptrdiff_t>(count));
        count += ranges[r].written;
    }
    entries_.resize(count);
    SelectedCellReader reader(dataset, {column});
    SQLiteCell cell;
    for (const RangeEntries& range : ranges) {
        for (std::uint32_t row : range.deferred) {
            reader.read(row);
            if (const int status = converter.convert(reader.text(0), type, cell); status != SQLITE_OK) return status;
            if (cell.kind != SQLiteCell::Kind::null) entries_.push_back(entryOf(cell, row));
        }
    }
    if (interrupt && interrupt->isInterrupted()) return SQLITE_INTERRUPT;
    {
        HugeVector<Entry> scratch(entries_.size());
        parallelRadixSortByKey(std::span<Entry>(entries_), std::span<Entry>(scratch));
    }
    // About one bucket per entry: the directory costs at most 8 bytes per entry.
    bucketBits_ = std::clamp(static_cast<int>(std::bit_width(entries_.size())) - 1, 0, 32);
    const std::size_t buckets = std::size_t{1} << bucketBits_;
    bucketStart_.assign(buckets + 1, 0);
    const int shift = 64 - bucketBits_;
    for (const Entry& entry : entries_) {
        if (bucketBits_ > 0) ++bucketStart_[(entry.key >> shift) + 1];
    }
    if (bucketBits_ == 0) bucketStart_[1] = static_cast<std::uint32_t>(entries_.size());
    for (std::size_t b = 1; b <= buckets; ++b) bucketStart_[b] += bucketStart_[b - 1];
    return SQLITE_OK;
}

std::span<const SQLiteColumnLookup::Entry> SQLiteColumnLookup::candidates(std::uint32_t key) const {
    if (bucketStart_.empty()) return {};
    const std::size_t bucket = bucketBits_ == 0 ? 0 : key >> (32 - bucketBits_);
    const Entry* first = entries_.data() + bucketStart_[bucket];
    const Entry* last = entries_.data() + bucketStart_[bucket + 1];
    const auto byKey = [](const Entry& entry, std::uint64_t value) { return (entry.key >> 32) < value; };
    const Entry* begin = std::lower_bound(first, last, std::uint64_t{key}, byKey);
    const Entry* end = std::lower_bound(begin, last, std::uint64_t{key} + 1, byKey);
    return {begin, static_cast<std::size_t>(end - begin)};
}
