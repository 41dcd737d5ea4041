// FormatDetection: the format of a file from its extension and first bytes, and the delimiter of
// delimited text from its first line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/TabularFormat.h"

namespace FormatDetection {
inline constexpr std::uint8_t kComma = ',';
inline constexpr std::uint8_t kSemicolon = ';';
inline constexpr std::uint8_t kTab = '\t';
inline constexpr std::uint8_t kPipe = '|';

// The format of a file from the extension of `path` and, when given, its first bytes.
TabularFormat detect(std::string_view path, std::optional<std::string_view> sampleData);
// TAB, '|', ';' or ',': the delimiter that splits the first line of `data` into the most fields.
std::uint8_t sniffDelimiter(std::string_view data);
// What sniffDelimiter says, with ',' in place of TAB.
std::uint8_t sniffCSVDelimiter(std::string_view data);
// detect() and the delimiter the rows are read with: TAB for TSV, sniffCSVDelimiter for CSV, ','
// (unused) for JSON. The file reader's FormatDetector.
DetectedFormat detectWithDelimiter(std::string_view path, std::optional<std::string_view> firstBytes);
}  // namespace FormatDetection
