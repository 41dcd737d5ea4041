// Column type inference from at most 200 evenly spaced rows, and the five value predicates.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnTypeInference.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "engine/formats/json/JsonLoading.h"

namespace {
constexpr std::int64_t kMaxSampledRows = 200;

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

bool isBooleanWord(std::string_view text) {
    if (text.size() < 2 || text.size() > 5) return false;
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return lowered == "true" || lowered == "false" || lowered == "yes" || lowered == "no";
}

struct ColumnEvidence {
    bool hasValue = false;
    bool identifierLike = false;
    bool allInteger = true;
    bool allDecimal = true;
    bool allBoolean = true;
    bool allDate = true;

    void observe(std::string_view text) {
        if (text.empty()) return;
        hasValue = true;
        if (TabularEngine::isLeadingZeroNumeric(text) || TabularEngine::isLongNumericID(text)) {
            identifierLike = true;
            allInteger = false;
            allDecimal = false;
        } else {
            if (allInteger && !TabularEngine::isStrictInteger(text)) allInteger = false;
            if (allDecimal && !TabularEngine::isStrictDecimal(text)) allDecimal = false;
        }
        if (allBoolean && !isBooleanWord(text)) allBoolean = false;
        if (allDate && !TabularEngine::isISODateLike(text)) allDate = false;
    }

    ColumnType decide() const {
        if (!hasValue) return ColumnType::string;
        if (identifierLike) return ColumnType::idLeadingZero;
        if (allBoolean) return ColumnType::boolean;
        if (allInteger) return ColumnType::integer;
        if (allDecimal) return ColumnType::doubleValue;
        if (allDate) return ColumnType::date;
        return ColumnType::string;
    }
};
}  // namespace

namespace TabularEngine {

bool isLeadingZeroNumeric(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && text[1] != '.' && allDigits(text);
}

bool isLongNumericID(std::string_view text) { return text.size() >= 16 && allDigits(text); }

bool isStrictInteger(std::string_view text) {
    if (text.empty()) return false;
    std::string_view digits = text[0] == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 15 || !allDigits(digits)) return false;
    if (digits.size() >= 2 && digits[0] == '0') return false;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool isStrictDecimal(std::string_view text) {
    if (text.empty()) return false;
    std::string_view body = text[0] == '-' ? text.substr(1) : text;
    if (body.empty()) return false;
    std::size_t digitCount = 0, dotCount = 0;
    for (char byte : body) {
        if (isDigit(byte))
            ++digitCount;
        else if (byte == '.')
            ++dotCount;
        else
            return false;
    }
    if (digitCount == 0 || dotCount > 1) return false;
    if (dotCount == 0 && (digitCount > 15 || (digitCount >= 2 && body[0] == '0'))) return false;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool isISODateLike(std::string_view text) {
    if (text.size() < 10) return false;
    return (text[0] == '1' || text[0] == '2') && isDigit(text[1]) && isDigit(text[2]) && isDigit(text[3]) &&
           text[4] == '-' && (text[5] == '0' || text[5] == '1') && isDigit(text[6]) && text[7] == '-' &&
           (text[8] >= '0' && text[8] <= '3') && isDigit(text[9]);
}

std::vector<ColumnType> inferColumnTypes(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                         const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                         const RowLengths& rowLengths) {
    if (headers.empty()) return {};
    const auto rowCount = static_cast<std::int64_t>(rowOffsets.size());
    if (rowCount == 0) return std::vector<ColumnType>(headers.size(), ColumnType::string);

    const std::int64_t samples = std::min(rowCount, kMaxSampledRows);
    const std::int64_t step = rowCount / samples;
    const auto headerCount = static_cast<std::int64_t>(headers.size());
    const bool isJSON = format == TabularFormat::jsonl || format == TabularFormat::json;

    std::vector<ColumnEvidence> evidence(headers.size());
    for (std::int64_t sample = 0; sample < samples; ++sample) {
        const auto index = static_cast<std::size_t>(sample * step);
        const auto start = static_cast<std::int64_t>(rowOffsets[index]);
        const auto end = start + static_cast<std::int64_t>(rowLengths[index]);
        const std::vector<std::string> cells = isJSON ? parseJSONLRow(data, start, end, headers)
                                                      : parseDelimitedRow(data, start, end, delimiter, headerCount);
        const std::size_t columns = std::min(cells.size(), headers.size());
        for (std::size_t column = 0; column < columns; ++column) evidence[column].observe(cells[column]);
    }

    std::vector<ColumnType> types;
    types.reserve(headers.size());
    for (const ColumnEvidence& column : evidence) types.push_back(column.decide());
    return types;
}

}  // namespace TabularEngine
