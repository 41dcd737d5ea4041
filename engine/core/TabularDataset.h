// TabularDataset: one loaded file. It keeps the file's bytes once, an index of where every data
// row starts and how long it is, the column names and their inferred types. Rows are decoded into
// cell texts only when asked for, and recently decoded rows stay in a small cache.
//
// A dataset is immutable after construction (apart from its private cache) and shared through
// std::shared_ptr; two datasets are the same when they are the same object. Every member may be
// called from any thread.
//
//     std::shared_ptr<const TabularDataset> dataset = TabularEngine::loadFile("/tmp/orders.csv");
//     RowCells::Ptr cells = dataset->row(0);      // decoded and cached
//     std::string total = dataset->cell(0, 3);
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/core/ColumnType.h"
#include "engine/core/LoadFacts.h"
#include "engine/core/RowIndexLists.h"
#include "engine/core/TabularFormat.h"

// The decoded cells of one row, shared between the cache and its readers.
using RowCells = std::vector<std::string>;
using RowCellsPtr = std::shared_ptr<const RowCells>;

class TabularDataset;
// Decodes the row stored in bytes [start, end) of `dataset` into its cells. The loader of each
// format supplies one; the dataset calls it for rows that are not in its cache.
using RowDecoder = RowCells (*)(const TabularDataset& dataset, std::uint64_t start, std::uint64_t end);

class TabularDataset {
public:
    static constexpr std::int64_t maxCacheEntries = 4096;  // the cache is emptied whole at this size

    // Takes the buffer and the index as they are; the builders guarantee the invariants.
    TabularDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName, TabularFormat format,
                   std::uint8_t delimiter, std::vector<std::string> headers, std::vector<ColumnType> columnTypes,
                   RowOffsets rowOffsets, RowLengths rowLengths, double parseDurationMs, RowDecoder decodeRow,
                   LoadFacts loadFacts = {});
    TabularDataset(const TabularDataset&) = delete;
    TabularDataset& operator=(const TabularDataset&) = delete;

    const std::optional<std::string> fileURL;   // file path the bytes came from; none for the sample
    const std::string fileName;                 // last path component, or the sample's name
    const TabularFormat format;                 // how rows are encoded
    const std::uint8_t delimiter;               // ',', ';' or TAB; ',' (unused) for JSON
    const std::int64_t fileSizeBytes;           // byte count of data
    const std::vector<std::string> headers;     // column names, unchanged (may repeat or be empty)
    const std::vector<ColumnType> columnTypes;  // one per header
    const double parseDurationMs;               // time spent indexing, parsing the header, inferring
    const ByteBuffer data;                      // the bytes the row index points into
    const RowOffsets rowOffsets;                // start of each data row in data
    const RowLengths rowLengths;                // length of each data row
    const LoadFacts loadFacts;                  // encoding, compression and irregular rows of the load

    std::int64_t rowCount() const { return static_cast<std::int64_t>(rowOffsets.size()); }
    std::int64_t columnCount() const { return static_cast<std::int64_t>(headers.size()); }

    // The cells of data row `index`; an empty list when the index is out of range. Delimited
    // rows have at least columnCount cells (extra fields kept); JSON rows exactly columnCount.
    RowCellsPtr row(std::int64_t index) const;
    // Cell `column` of row `row`, or the empty text when either is out of range.
    std::string cell(std::int64_t row, std::int64_t column) const;
    // A copy of the row's stored bytes; empty when the index is out of range.
    std::string rawRowSlice(std::int64_t index) const;
    // The row's stored bytes as a view into data, clamped to the buffer; empty when out of range.
    std::string_view rawRowView(std::int64_t index) const;
    // Starts loading row `index` into the cache (any index; out of range does nothing): its first
    // two cache lines and its last, which cover rows of up to 128 bytes wherever they start. A
    // pass over a list of rows spread over the file calls it a few rows ahead: such rows defeat
    // the processor's own prefetching, and their cache misses would otherwise come one after another.
    void prefetchRow(std::int64_t index) const {
        if (index < 0 || index >= rowCount()) return;
        const std::uint64_t start = rowOffsets[static_cast<std::size_t>(index)];
        const std::uint64_t length = rowLengths[static_cast<std::size_t>(index)];
        if (start + length > data.size()) return;
        const char* row = data.data() + start;
        __builtin_prefetch(row);
        __builtin_prefetch(row + 64);
        if (length > 0) __builtin_prefetch(row + length - 1);
    }

    // Throws ResourceError::changedWhileReading when the bytes are a file mapping and the file
    // was written to since it was loaded (ByteBuffer::fileChanged), so that some reads may have
    // seen other bytes than the index points at. Work over the bytes calls it when done.
    void checkFileUnchanged() const;

    // Number of decoded rows held right now (for tests and measurements).
    std::int64_t cachedRowCount() const;

private:
    const RowDecoder decodeRow_;                                      // the format's row decoder
    mutable std::mutex cacheLock_;                                    // guards rowCache_ only
    mutable std::unordered_map<std::int64_t, RowCellsPtr> rowCache_;  // decoded rows by index
};

using DatasetPtr = std::shared_ptr<const TabularDataset>;
