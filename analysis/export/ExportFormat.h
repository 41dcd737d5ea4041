// ExportFormat: the two file formats an export can write. The raw value is also the label a
// format picker shows and the format's identity.
#pragma once

#include <array>
#include <string_view>

enum class ExportFormat {
    csv,    // comma-separated, header line first
    jsonl,  // one JSON object per row, keys sorted
};

inline constexpr std::array<ExportFormat, 2> kAllExportFormats = {ExportFormat::csv, ExportFormat::jsonl};

// "CSV" or "JSONL"; also the format's id.
constexpr std::string_view rawValue(ExportFormat format) { return format == ExportFormat::csv ? "CSV" : "JSONL"; }
constexpr std::string_view id(ExportFormat format) { return rawValue(format); }
// "csv" or "jsonl", without the dot.
constexpr std::string_view fileExtension(ExportFormat format) { return format == ExportFormat::csv ? "csv" : "jsonl"; }
