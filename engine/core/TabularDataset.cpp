// TabularDataset: construction, on-demand row decoding and the flush-when-full row cache.
#include "engine/core/TabularDataset.h"

#include <algorithm>
#include <cassert>

#include "engine/core/TabularEngineError.h"

// Builds a dataset around the file bytes and serves its rows by index, either decoded into cells
// or as raw bytes. Decoding goes through row(), which looks in a mutex-guarded cache first and
// runs the format's decoder on a miss; cell() builds on it, while the raw readers slice the buffer
// directly. Members initialise in declaration order, so fileSizeBytes must stay declared ahead of
// data, which moves the buffer away.
TabularDataset::TabularDataset(ByteBuffer bytes, std::optional<std::string> url, std::string name,
                               TabularFormat fileFormat, std::uint8_t fieldDelimiter,
                               std::vector<std::string> columnNames, std::vector<ColumnType> types, RowOffsets offsets,
                               RowLengths lengths, double parseMs, RowDecoder decodeRow, LoadFacts facts)
    : fileURL(std::move(url)), fileName(std::move(name)), format(fileFormat), delimiter(fieldDelimiter),
      fileSizeBytes(static_cast<std::int64_t>(bytes.size())), headers(std::move(columnNames)),
      columnTypes(std::move(types)), parseDurationMs(parseMs), data(std::move(bytes)), rowOffsets(std::move(offsets)),
      rowLengths(std::move(lengths)), loadFacts(std::move(facts)), decodeRow_(decodeRow) {
    // rowCount() counts offsets alone, so a bounds check against it covers rowLengths only while
    // both sizes match.
    assert(rowOffsets.size() == rowLengths.size());
    assert(decodeRow_ != nullptr);
#ifndef NDEBUG
    // The row index lists rows in file order: every reader that walks ranges of rows relies on it.
    for (std::size_t row = 1; row < rowOffsets.size(); ++row) assert(rowOffsets[row - 1] <= rowOffsets[row]);
#endif
}

namespace {
const RowCellsPtr& emptyRow() {
    static const RowCellsPtr empty = std::make_shared<const RowCells>();
    return empty;
}
}  // namespace

RowCellsPtr TabularDataset::row(std::int64_t index) const {
    if (index < 0 || index >= rowCount()) return emptyRow();
    {
        std::lock_guard<std::mutex> guard(cacheLock_);
        auto found = rowCache_.find(index);
        if (found != rowCache_.end()) return found->second;
    }
    const std::uint64_t start = rowOffsets[static_cast<std::size_t>(index)];
    const std::uint64_t end = std::min<std::uint64_t>(start + rowLengths[static_cast<std::size_t>(index)], data.size());
    // A row starting past the buffer gets one blank cell per header, uncached: start 120 in 100
    // bytes gives end 100.
    if (end < start) return std::make_shared<const RowCells>(headers.size());

    // Outside the lock: a slow row blocks nobody.
    RowCellsPtr decoded = std::make_shared<const RowCells>(decodeRow_(*this, start, end));
    std::lock_guard<std::mutex> guard(cacheLock_);
    // Readers still holding a row keep it alive through their shared pointer after the clear.
    if (static_cast<std::int64_t>(rowCache_.size()) >= maxCacheEntries) rowCache_.clear();  // keeps buckets
    // Two threads missing the same row both decode it; the later store replaces the earlier, and
    // each returns its own copy.
    rowCache_[index] = decoded;
    return decoded;
}

std::string TabularDataset::cell(std::int64_t rowIndex, std::int64_t column) const {
    RowCellsPtr cells = row(rowIndex);
    // Tests the decoded row's length, not the header count, so extra fields stay reachable and an
    // out-of-range row yields empty text.
    if (column < 0 || column >= static_cast<std::int64_t>(cells->size())) return {};
    return (*cells)[static_cast<std::size_t>(column)];
}

std::string_view TabularDataset::rawRowView(std::int64_t index) const {
    if (index < 0 || index >= rowCount()) return {};
    // Clamping start as well keeps substr from throwing: in 100 bytes, start 95 with length 10
    // yields 5 bytes, start 120 none.
    const std::uint64_t start = std::min<std::uint64_t>(rowOffsets[static_cast<std::size_t>(index)], data.size());
    const std::uint64_t end = std::min<std::uint64_t>(start + rowLengths[static_cast<std::size_t>(index)], data.size());
    return data.view().substr(start, end - start);
}

std::string TabularDataset::rawRowSlice(std::int64_t index) const { return std::string(rawRowView(index)); }

std::int64_t TabularDataset::cachedRowCount() const {
    std::lock_guard<std::mutex> guard(cacheLock_);
    return static_cast<std::int64_t>(rowCache_.size());
}

void TabularDataset::checkFileUnchanged() const {
    if (data.fileChanged()) throw ResourceError::changedWhileReading();
}
