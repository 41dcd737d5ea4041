// Icons named by platform symbol names ("folder.fill", "sidebar.right"): a freedesktop theme
// icon where the system has one, otherwise a Qt standard icon, so every name always draws.
#pragma once

#include <QIcon>

namespace SymbolIcon {
QIcon icon(const char* symbolName);
}  // namespace SymbolIcon
