// SafeExporter: writes rows of text as CSV or JSON Lines files, UTF-8, one line per row, with
// optional protection against spreadsheet formula injection, to one file or split into numbered
// chunk files. Every file is written atomically. Exports of a dataset stream: the output passes
// through a bounded buffer into the temporary file, so a large export never sits in memory whole.
//
//     SafeExporter::exportDataset(*dataset, displayedRows, "/out/orders.csv", ExportFormat::csv, true);
//     auto files = SafeExporter::splitExport(*dataset, std::nullopt, "/out/parts", "orders", 1000,
//                                            ExportFormat::csv, true);   // orders_part001.csv, …
//
// The operation the window calls "export" is exportDataset (dataset rows) and exportRows (rows
// that are already text, such as query results); `export` itself is a C++ keyword.
//
// A dataset export can report its progress to, and be cancelled from, another thread through an
// ExportProgress:
//
//     ExportProgress progress;                  // shared with the thread that shows the progress
//     bool done = SafeExporter::exportDataset(*dataset, rows, path, ExportFormat::csv, true, &progress);
//     // elsewhere: progress.rowsWritten(), progress.cancel()
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/export/ExportFormat.h"
#include "engine/core/TabularDataset.h"

// The progress of one dataset export and the request to stop it, shared between the thread that
// writes and the one that watches. The exporter publishes its count and reads the flag once per
// block of rows, never per row.
class ExportProgress {
public:
    // Asks the export to stop at its next block; callable from any thread.
    void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // Rows serialized so far, over every file of the export.
    std::int64_t rowsWritten() const { return rowsWritten_.load(std::memory_order_relaxed); }
    void addRowsWritten(std::int64_t rows) {
        rowsWritten_.fetch_add(rows, std::memory_order_relaxed);
        if (afterBlock_) afterBlock_();
    }
    // Called on the exporting thread after each block is counted; tests hold an export there. Set
    // it before the export starts.
    void setAfterBlock(std::function<void()> afterBlock) { afterBlock_ = std::move(afterBlock); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<std::int64_t> rowsWritten_{0};
    std::function<void()> afterBlock_;
};

namespace SafeExporter {

using TextRows = std::vector<std::vector<std::string>>;
using OptionalRowIndices = std::optional<std::span<const std::int64_t>>;  // none = every row in order
using OptionalColumns = std::optional<std::span<const std::int64_t>>;     // none = every column in order

// `value` with an apostrophe in front when a spreadsheet would read it as a formula: it starts
// with =, +, @, a tab or a carriage return, or with - without being a number as a whole.
std::string sanitizeForExcelFormulaInjection(std::string_view value);

// The complete file content for `rows` under `headers`. Never fails.
std::string serialize(const std::vector<std::string>& headers, const TextRows& rows, ExportFormat format,
                      bool formulaProtection);

// Writes the rows of `dataset` listed in `rowIndices` (all when none) to `path`, with the cells of
// `columns` in that order (all when none; a column outside the dataset is empty). Throws SystemError.
// Returns false when `progress` was cancelled first: `path` is then as it was and no temporary
// file remains.
bool exportDataset(const TabularDataset& dataset, OptionalRowIndices rowIndices, const std::string& path,
                   ExportFormat format, bool formulaProtection, ExportProgress* progress = nullptr,
                   OptionalColumns columns = std::nullopt);
// Writes text rows under `headers` to `path`. Throws SystemError.
void exportRows(const std::vector<std::string>& headers, const TextRows& rows, const std::string& path,
                ExportFormat format, bool formulaProtection);

// A chunk base name that would place files outside the chosen folder.
struct InvalidBaseName : std::invalid_argument {
    explicit InvalidBaseName(const std::string& baseName);
};

// Writes the listed rows in slices of `chunkSize` (at least 1) to `folder`/`baseName`_partNNN.ext,
// creating the folder, and returns the files written in order. An empty selection writes nothing.
// Throws InvalidBaseName when `baseName` holds a "/", and SystemError at the first failure; files
// written before it stay. A cancelled `progress` stops it after the last complete chunk, which is
// where the returned list ends; the chunk it was writing leaves nothing behind.
std::vector<std::string> splitExport(const TabularDataset& dataset, OptionalRowIndices rowIndices,
                                     const std::string& folder, const std::string& baseName, std::int64_t chunkSize,
                                     ExportFormat format, bool formulaProtection, ExportProgress* progress = nullptr,
                                     OptionalColumns columns = std::nullopt);

// "orders_part002.csv" for ("orders", 2, csv): at least three digits, more past 999.
std::string chunkFileName(const std::string& baseName, std::int64_t chunkNumber, ExportFormat format);

}  // namespace SafeExporter
