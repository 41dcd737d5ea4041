// Symbol names of the column types' icons.
#include "ui/ColumnTypeIcon.h"

#include "ui/SymbolIcon.h"

namespace ColumnTypeIcon {

const char* symbolName(ColumnType type) {
    // There is no default case, so a compiler that warns about switches can point out a column
    // type added without a symbol.
    switch (type) {
        case ColumnType::idLeadingZero: return "number.square.fill";
        case ColumnType::integer: return "number";
        case ColumnType::doubleValue: return "function";
        case ColumnType::date: return "calendar";
        case ColumnType::boolean: return "checkmark.circle";
        case ColumnType::string: return "textformat";
    }
    // Reached only by a value outside the cases above, which then looks like a string column.
    return "textformat";
}

QIcon icon(ColumnType type) { return SymbolIcon::icon(symbolName(type)); }

}  // namespace ColumnTypeIcon
