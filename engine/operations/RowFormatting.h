// Row formatting for the clipboard: one row as a CSV line, a Markdown table or a JSON object.
// Each form takes the columns to write, in their order (the ones a table shows after hiding and
// moving some); without them the row is written as the dataset holds it.
//
//     std::string line = formatRowAsCSV(*dataset, 42);
//     const std::vector<std::int64_t> shown = {2, 0};
//     std::string picked = formatRowAsCSV(*dataset, 42, shown);   // column 2, then column 0
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/TabularDataset.h"

// The CSV form of one field: quoted, with inner quotes doubled, when it holds , " LF or CR.
std::string escapeCSVField(std::string_view field);

// The columns a row is written with, in order; none writes the row's own cells (every column).
// A listed column the row has no cell in gives an empty text.
using FormattedColumns = std::optional<std::span<const std::int64_t>>;

// Row `index` as one comma-separated line without a line break.
std::string formatRowAsCSV(const TabularDataset& dataset, std::int64_t index, FormattedColumns columns = std::nullopt);
// Row `index` as a three-line Markdown table: header, separator, row.
std::string formatRowAsMarkdown(const TabularDataset& dataset, std::int64_t index,
                                FormattedColumns columns = std::nullopt);
// Row `index` as a pretty-printed JSON object of header → cell text, keys sorted; "{}" on failure.
std::string formatRowAsJSON(const TabularDataset& dataset, std::int64_t index, FormattedColumns columns = std::nullopt);
