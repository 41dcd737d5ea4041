// Names, icons and badges of ColumnType.
#include "engine/core/ColumnType.h"

namespace {
struct ColumnTypeNames {
    std::string_view text;
    std::string_view symbol;
    std::string_view badge;
};

ColumnTypeNames namesOf(ColumnType type) {
    switch (type) {
        case ColumnType::idLeadingZero: return {"ID (Zero-Preserved)", "number.square.fill", "00#"};
        case ColumnType::integer: return {"Int", "number", "123"};
        case ColumnType::doubleValue: return {"Double", "function", "1.2"};
        case ColumnType::date: return {"Date", "calendar", "Date"};
        case ColumnType::boolean: return {"Bool", "checkmark.circle", "Bool"};
        case ColumnType::string: return {"String", "textformat", "Abc"};
    }
    return {"String", "textformat", "Abc"};
}
}  // namespace

std::string_view textValue(ColumnType type) { return namesOf(type).text; }
std::string_view symbolName(ColumnType type) { return namesOf(type).symbol; }
std::string_view badgeText(ColumnType type) { return namesOf(type).badge; }

std::optional<ColumnType> columnTypeFromText(std::string_view text) {
    for (ColumnType type : kAllColumnTypes) {
        if (textValue(type) == text) return type;
    }
    return std::nullopt;
}
