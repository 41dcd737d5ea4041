// Icons named by platform symbol names ("folder.fill", "sidebar.right"): a freedesktop theme
// icon where the system has one, otherwise a Qt standard icon, so every name always draws.
#pragma once

#include <QColor>
#include <QIcon>

namespace SymbolIcon {
QIcon icon(const char* symbolName);
// The symbol drawn in one colour, `pixelSize` square, as symbol images are tinted.
QPixmap tinted(const char* symbolName, const QColor& color, int pixelSize);
}  // namespace SymbolIcon
