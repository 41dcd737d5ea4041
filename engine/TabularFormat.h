// TabularFormat: how the rows of a dataset are encoded, and the detection of it from a file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class TabularFormat {
    csv,    // comma- or semicolon-separated text
    tsv,    // tab-separated text
    jsonl,  // one JSON object per line
    json,   // one JSON array of objects, stored as JSON Lines after loading
};

inline constexpr std::array<TabularFormat, 4> kAllTabularFormats = {
    TabularFormat::csv, TabularFormat::tsv, TabularFormat::jsonl, TabularFormat::json};

// "csv", "tsv", "jsonl" or "json": the text carried by usage events and printed by the CLI.
std::string_view textValue(TabularFormat format);
// "CSV", "TSV", "JSONL" or "JSON": what the status bar shows.
std::string_view displayName(TabularFormat format);
// The format whose text value is exactly `text` (case-sensitive), or nothing.
std::optional<TabularFormat> tabularFormatFromText(std::string_view text);

namespace FormatDetection {
inline constexpr std::uint8_t kComma = ',';
inline constexpr std::uint8_t kSemicolon = ';';
inline constexpr std::uint8_t kTab = '\t';

// The format of a file from the extension of `path` and, when given, its first bytes.
TabularFormat detect(std::string_view path, std::optional<std::string_view> sampleData);
// TAB, ';' or ',': the delimiter that dominates the first line of `data` outside quotes.
std::uint8_t sniffDelimiter(std::string_view data);
// ';' when sniffDelimiter says so, otherwise ','.
std::uint8_t sniffCSVDelimiter(std::string_view data);
// The delimiter the rows of a `format` file that starts with `data` are read with: TAB for TSV,
// sniffCSVDelimiter for CSV, ',' (unused) for JSON.
std::uint8_t delimiterFor(TabularFormat format, std::string_view data);
}  // namespace FormatDetection
