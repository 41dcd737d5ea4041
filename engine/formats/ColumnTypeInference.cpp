// Column type inference from at most 200 evenly spaced rows, and the five value predicates.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/DelimitedDialect.h"
#include "engine/formats/TabularEngine.h"
#include "engine/formats/ColumnTypeInference.h"
#include "engine/formats/ColumnEvidence.h"
#include "engine/formats/delimited/DelimitedLoading.h"
#include "engine/formats/json/JsonLoading.h"

namespace {
// jsonEvidence in the confirmation pass takes rowOffsets.size() <= 200 as proof that the sample
// saw every row, so this limit and that number have to change together.
constexpr std::int64_t kMaxSampledRows = 200;
constexpr std::size_t kAlwaysFiniteLength = 300;

bool isDigit(char byte) { return byte >= '0' && byte <= '9'; }

bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

}  // namespace

namespace TabularEngine {

// "007" passes, while a lone "0", "0.5" and "-07" do not: the length test, the dot and the sign
// rule them out.
bool isLeadingZeroNumeric(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && text[1] != '.' && allDigits(text);
}

// Sixteen digits is one more than isStrictInteger accepts, so no text passes both tests.
bool isLongNumericID(std::string_view text) { return text.size() >= 16 && allDigits(text); }

// One leading minus is allowed, a plus is not. "0" and "-0" pass; "-", "07" and "-07" fail.
bool isStrictInteger(std::string_view text) {
    if (text.empty()) return false;
    std::string_view digits = text[0] == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 15 || !allDigits(digits)) return false;
    // At most 15 digits always convert to a signed 64-bit integer.
    return digits.size() < 2 || digits[0] != '0';
}

// A dot needs a digit on only one side, so ".5", "5." and "-.5" pass, while "." and "1.2.3" fail.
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
    // Text without a dot must meet the same limits as in isStrictInteger. With a dot neither limit
    // applies: "00.5" passes although "00" does not.
    if (dotCount == 0 && (digitCount > 15 || (digitCount >= 2 && body[0] == '0'))) return false;
    // Digits and one dot in at most 300 bytes lie between 1e-300 and 1e300 or are zero: the
    // conversion below can neither overflow nor underflow, so it is skipped.
    if (text.size() <= kAlwaysFiniteLength) return true;
    double value = 0;
    // Only text longer than 300 bytes gets here. A 1 followed by 400 zeros and a dot, for example,
    // is out of range for a double, which from_chars reports in `error`.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The result has one entry per header, in header order, even when there are no rows. The
// confirmation pass continues from these entries, so their positions must match the columns.
std::vector<ColumnEvidence> sampledColumnEvidence(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                                  const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                                  const RowLengths& rowLengths) {
    std::vector<ColumnEvidence> evidence(headers.size());
    const auto rowCount = static_cast<std::int64_t>(rowOffsets.size());
    if (headers.empty() || rowCount == 0) return evidence;

    const std::int64_t samples = std::min(rowCount, kMaxSampledRows);
    // Integer division keeps the last index, (samples - 1) * step, below rowCount. With 1,000 rows
    // the step is 5 and rows 0 to 995 are read; with 399 rows it is 1, so only the first 200 are
    // read.
    const std::int64_t step = rowCount / samples;
    const bool isJSON = format == TabularFormat::jsonl || format == TabularFormat::json;

    std::string unescaped;
    for (std::int64_t sample = 0; sample < samples; ++sample) {
        const auto index = static_cast<std::size_t>(sample * step);
        const auto start = static_cast<std::int64_t>(rowOffsets[index]);
        // A row length that runs past the data is cut to the data's end.
        const auto end =
            std::min(start + static_cast<std::int64_t>(rowLengths[index]), static_cast<std::int64_t>(data.size()));
        if (!isJSON) {
            // Delimited cells straight from the bytes, as the dialect cuts them: the tests look at
            // ASCII bytes only, so the repaired text would give the same verdicts, and a cell of
            // gigabytes is not copied.
            std::size_t column = 0;
            // An empty row adds no observation to any column.
            if (start < end) {
                DelimitedDialect::forEachField(data.data(), static_cast<std::size_t>(start),
                                               static_cast<std::size_t>(end), static_cast<char>(delimiter),
                                               DelimitedDialect::MemchrSearch{},
                                               [&](const DelimitedDialect::RawField& field) {
                                                   evidence[column].observe(DelimitedDialect::text(field, unescaped));
                                                   // Stops the row once every header has had its field.
                                                   // Extra fields are ignored, and evidence[column]
                                                   // stays in range; the early return for empty headers
                                                   // makes index 0 valid.
                                                   return ++column >= evidence.size();
                                               });
            }
            continue;
        }
        const std::vector<std::string> cells = parseJSONLRow(data, start, end, headers);
        const std::size_t columns = std::min(cells.size(), headers.size());
        for (std::size_t column = 0; column < columns; ++column) evidence[column].observe(cells[column]);
    }
    return evidence;
}

std::vector<ColumnType> inferColumnTypes(std::string_view data, TabularFormat format, std::uint8_t delimiter,
                                         const std::vector<std::string>& headers, const RowOffsets& rowOffsets,
                                         const RowLengths& rowLengths) {
    if (headers.empty()) return {};
    // With no rows there is no value to judge by, so every column is text.
    if (rowOffsets.empty()) return std::vector<ColumnType>(headers.size(), ColumnType::string);
    std::vector<ColumnType> types;
    types.reserve(headers.size());
    for (const ColumnEvidence& column :
         sampledColumnEvidence(data, format, delimiter, headers, rowOffsets, rowLengths)) {
        types.push_back(column.decide());
    }
    return types;
}

}  // namespace TabularEngine
