// Icons named by platform symbol names ("folder.fill", "sidebar.right"): an icon of the desktop's
// theme where it has a fitting one, otherwise of the Breeze theme that the install script
// brings, and a Qt standard icon when neither is there, so every name always draws.
#pragma once

#include <QColor>
#include <QIcon>

namespace SymbolIcon {
QIcon icon(const char* symbolName);
// Every symbol name the table knows.
QStringList symbolNames();
// The theme icon name chosen for `symbolName`, or empty for an unknown symbol.
QString themeName(const char* symbolName);
// Whether a theme draws `symbolName` (rather than the standard-icon fallback).
bool hasThemeIcon(const char* symbolName);
// The symbol drawn in one colour, `pixelSize` square, as symbol images are tinted.
QPixmap tinted(const char* symbolName, const QColor& color, int pixelSize);
}  // namespace SymbolIcon
