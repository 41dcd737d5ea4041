// Names and badges of ColumnType.
#include "engine/core/ColumnType.h"

namespace {
// Both views point at string literals, so copies handed out stay valid for the whole run.
struct ColumnTypeNames {
    std::string_view text;
    std::string_view badge;
};

ColumnTypeNames namesOf(ColumnType type) {
    switch (type) {
        case ColumnType::idLeadingZero: return {"ID (Zero-Preserved)", "00#"};
        case ColumnType::integer: return {"Int", "123"};
        case ColumnType::doubleValue: return {"Double", "1.2"};
        case ColumnType::date: return {"Date", "Date"};
        case ColumnType::boolean: return {"Bool", "Bool"};
        case ColumnType::string: return {"String", "Abc"};
    }
    // Reached only by a value that is no enumerator; without a default case, compilers can warn
    // when a new type lacks names.
    return {"String", "Abc"};
}
}  // namespace

std::string_view textValue(ColumnType type) { return namesOf(type).text; }
std::string_view badgeText(ColumnType type) { return namesOf(type).badge; }

std::optional<ColumnType> columnTypeFromText(std::string_view text) {
    // Searches textValue itself, so both directions agree: "Int" gives integer, while "int" or the
    // badge "123" gives nothing.
    for (ColumnType type : kAllColumnTypes) {
        if (textValue(type) == text) return type;
    }
    return std::nullopt;
}
