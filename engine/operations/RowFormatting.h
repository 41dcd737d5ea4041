// Row formatting for the clipboard: one row as a CSV line, a Markdown table or a JSON object.
//
//     std::string line = formatRowAsCSV(*dataset, 42);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/TabularDataset.h"

// The CSV form of one field: quoted, with inner quotes doubled, when it holds , " LF or CR.
std::string escapeCSVField(std::string_view field);
// Row `index` as one comma-separated line without a line break.
std::string formatRowAsCSV(const TabularDataset& dataset, std::int64_t index);
// Row `index` as a three-line Markdown table: header, separator, row.
std::string formatRowAsMarkdown(const TabularDataset& dataset, std::int64_t index);
// Row `index` as a pretty-printed JSON object of header → cell text, keys sorted; "{}" on failure.
std::string formatRowAsJSON(const TabularDataset& dataset, std::int64_t index);
