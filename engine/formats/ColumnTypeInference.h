// Column type inference: a type per column from a sample of rows, and the text tests it uses.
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

std::vector<ColumnType> inferColumnTypes(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                         const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                         const RowLengths& rowLengths);
bool isLeadingZeroNumeric(std::string_view text);
bool isLongNumericID(std::string_view text);
bool isStrictInteger(std::string_view text);
bool isStrictDecimal(std::string_view text);
bool isISODateLike(std::string_view text);

}  // namespace TabularEngine
