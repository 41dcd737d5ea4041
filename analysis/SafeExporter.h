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
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ExportFormat.h"
#include "engine/core/TabularDataset.h"

namespace SafeExporter {

using TextRows = std::vector<std::vector<std::string>>;
using OptionalRowIndices = std::optional<std::span<const std::int64_t>>;  // none = every row in order

// `value` with an apostrophe in front when a spreadsheet would read it as a formula: it starts
// with =, +, @, a tab or a carriage return, or with - without being a number as a whole.
std::string sanitizeForExcelFormulaInjection(std::string_view value);

// The complete file content for `rows` under `headers`. Never fails.
std::string serialize(const std::vector<std::string>& headers, const TextRows& rows, ExportFormat format,
                      bool formulaProtection);

// Writes the rows of `dataset` listed in `rowIndices` (all when none) to `path`. Throws SystemError.
void exportDataset(const TabularDataset& dataset, OptionalRowIndices rowIndices, const std::string& path,
                   ExportFormat format, bool formulaProtection);
// Writes text rows under `headers` to `path`. Throws SystemError.
void exportRows(const std::vector<std::string>& headers, const TextRows& rows, const std::string& path,
                ExportFormat format, bool formulaProtection);

// Writes the listed rows in slices of `chunkSize` (at least 1) to `folder`/`baseName`_partNNN.ext,
// creating the folder, and returns the files written in order. An empty selection writes nothing.
// Throws SystemError at the first failure; files written before it stay.
std::vector<std::string> splitExport(const TabularDataset& dataset, OptionalRowIndices rowIndices,
                                     const std::string& folder, const std::string& baseName, std::int64_t chunkSize,
                                     ExportFormat format, bool formulaProtection);

// "orders_part002.csv" for ("orders", 2, csv): at least three digits, more past 999.
std::string chunkFileName(const std::string& baseName, std::int64_t chunkNumber, ExportFormat format);

}  // namespace SafeExporter
