// Delimited text (CSV, TSV): the dataset builder that indexes every row in one pass, and the
// parser of one row's fields, which TabularDataset::row uses through the row decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ByteBuffer.h"
#include "engine/core/ColumnType.h"
#include "engine/core/TabularDataset.h"
#include "engine/core/TabularFormat.h"

namespace TabularEngine {

// Indexes every data row in one pass, parses the header and infers types.
DatasetPtr buildDelimitedDataset(ByteBuffer data, std::optional<std::string> fileURL, std::string fileName,
                                 TabularFormat format, std::uint8_t delimiter, double startTime);
// The fields of bytes [start, end), padded with empty texts up to expectedColumns when that is > 0.
std::vector<std::string> parseDelimitedRow(std::string_view data, std::int64_t start, std::int64_t end,
                                           std::uint8_t delimiter, std::int64_t expectedColumns);

}  // namespace TabularEngine
