// ColumnType: the inferred type of a column, decided once at load time from a sample of rows.
#pragma once

#include <array>
#include <optional>
#include <string_view>

enum class ColumnType {
    idLeadingZero,  // identifiers that must never become numbers: leading zeros or >15 digits
    integer,        // whole numbers of at most 15 digits
    doubleValue,    // decimal numbers ("double" in user-facing text)
    date,           // ISO-like dates, YYYY-MM-DD…
    boolean,        // true/false/yes/no in any case
    string,         // everything else
};

inline constexpr std::array<ColumnType, 6> kAllColumnTypes = {ColumnType::idLeadingZero, ColumnType::integer,
                                                              ColumnType::doubleValue,   ColumnType::date,
                                                              ColumnType::boolean,       ColumnType::string};

// "ID (Zero-Preserved)", "Int", "Double", "Date", "Bool" or "String".
std::string_view textValue(ColumnType type);
// The short badge: "00#", "123", "1.2", "Date", "Bool" or "Abc".
std::string_view badgeText(ColumnType type);
// The type whose text value is exactly `text`, or nothing.
std::optional<ColumnType> columnTypeFromText(std::string_view text);
// True for the two types whose values sort and profile as numbers.
inline bool isNumeric(ColumnType type) { return type == ColumnType::integer || type == ColumnType::doubleValue; }
