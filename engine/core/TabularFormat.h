// TabularFormat: how the rows of a dataset are encoded.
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

inline constexpr std::array<TabularFormat, 4> kAllTabularFormats = {TabularFormat::csv, TabularFormat::tsv,
                                                                    TabularFormat::jsonl, TabularFormat::json};

// "csv", "tsv", "jsonl" or "json": the text carried by usage events and printed by the CLI.
std::string_view textValue(TabularFormat format);
// "CSV", "TSV", "JSONL" or "JSON": what the status bar shows.
std::string_view displayName(TabularFormat format);
// The format whose text value is exactly `text` (case-sensitive), or nothing.
std::optional<TabularFormat> tabularFormatFromText(std::string_view text);

// A file's format as detected from its name and first bytes, with the byte that delimits its
// fields: TAB for TSV, ';' or ',' for CSV, ',' (unused) for JSON.
struct DetectedFormat {
    TabularFormat format;    // how the rows are encoded
    std::uint8_t delimiter;  // the field delimiter of CSV and TSV
};
