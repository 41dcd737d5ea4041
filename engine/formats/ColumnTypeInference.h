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
// Inline: the load's pass over every row calls it once per cell of a date column.
inline bool isISODateLike(std::string_view text) {
    if (text.size() < 10) return false;
    const auto digit = [](char byte) { return byte >= '0' && byte <= '9'; };
    return (text[0] == '1' || text[0] == '2') && digit(text[1]) && digit(text[2]) && digit(text[3]) && text[4] == '-' &&
           (text[5] == '0' || text[5] == '1') && digit(text[6]) && text[7] == '-' &&
           (text[8] >= '0' && text[8] <= '3') && digit(text[9]);
}

}  // namespace TabularEngine
