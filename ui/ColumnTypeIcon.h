// The icon of each column type, as a platform symbol name and as the icon SymbolIcon draws for it.
// The engine names types; the look of them belongs here.
#pragma once

#include <QIcon>

#include "engine/core/ColumnType.h"

namespace ColumnTypeIcon {
// "number.square.fill", "number", "function", "calendar", "checkmark.circle" or "textformat".
const char* symbolName(ColumnType type);
QIcon icon(ColumnType type);
}  // namespace ColumnTypeIcon
