// Every colour and font choice of the window in one place. Semantic colours follow the system
// palette where a role exists; the accent colours are fixed.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace Palette {
QColor teal();    // accent: badges, filtered counts, drop outline
QColor green();   // booleans that are true, the welcome mark's gradient end
QColor orange();  // warnings, nulls in the completeness bar
QColor red();     // errors
QColor primaryText();
QColor secondaryText();
QColor tertiaryText();
QColor windowBackground();
QColor textBackground();  // the background of text fields
QColor separator();
// The tint behind the characters a search matched, drawn over `background` (light or dark) so
// that the text on it stays readable.
QColor matchHighlight(const QColor& background);
// `color` as a style-sheet colour, "rgba(r, g, b, a)", keeping its opacity.
QString cssColor(const QColor& color);
// Gives `widget` (a label, say) `color` as its text colour.
void setTextColor(QWidget* widget, const QColor& color);

QFont systemFont(qreal pointSize = 0, QFont::Weight weight = QFont::Normal);  // 0: the default size
QFont monospacedFont(qreal pointSize = 0);
QFont monospacedDigitFont(qreal pointSize = 0);  // proportional text with tabular digits
QFont captionFont(QFont::Weight weight = QFont::Normal);

// ---- Sizes in device-independent pixels (the unit the layout uses for a macOS point) ----
QColor accent();  // the selection accent: hovered bars, type badges
QFont systemFontPx(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospacedFontPx(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monospacedDigitFontPx(int pixelSize, QFont::Weight weight = QFont::Normal);
// Text styles of the inspector panel, smallest to largest.
QFont caption2Font(QFont::Weight weight = QFont::Normal, bool monospaced = false);
QFont captionStyleFont(QFont::Weight weight = QFont::Normal, bool monospaced = false);
QFont calloutFont(QFont::Weight weight = QFont::Normal, bool monospaced = false);
QFont headlineFont();
QFont title3Font(QFont::Weight weight = QFont::DemiBold);
}  // namespace Palette
