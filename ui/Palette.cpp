// Colour and font choices: semantic colours from the application palette, fixed accents.
#include "ui/Palette.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace Palette {
namespace {
// Read afresh on each call, so a colour asked for after a palette change is the new one.
QPalette current() { return QApplication::palette(); }
}  // namespace

// Lightness runs from 0 to 255 and 128 parts dark from light: black gets the amber, white the
// yellow. The alpha of 150 out of 255, about 59 percent, lets the ground show through.
QColor matchHighlight(const QColor& background) {
    // Yellow under dark text on a light ground; a deeper amber under light text on a dark one.
    return background.lightness() < 128 ? QColor(0xC8, 0x8A, 0x00, 150) : QColor(0xFF, 0xD4, 0x00, 150);
}

QColor teal() { return QColor(0x0F, 0x9D, 0x9A); }
QColor green() { return QColor(0x2E, 0xA0, 0x43); }
QColor orange() { return QColor(0xF0, 0x8C, 0x1A); }
QColor red() { return QColor(0xD9, 0x3B, 0x30); }
QColor primaryText() { return current().color(QPalette::WindowText); }
// Fading the text colour, rather than naming a grey, keeps this readable in light and dark
// palettes alike. tertiaryText() does the same with less opacity.
QColor secondaryText() {
    QColor color = current().color(QPalette::WindowText);
    color.setAlphaF(0.62f);
    return color;
}
QColor tertiaryText() {
    QColor color = current().color(QPalette::WindowText);
    color.setAlphaF(0.38f);
    return color;
}
QColor windowBackground() { return current().color(QPalette::Window); }
QColor textBackground() { return current().color(QPalette::Base); }
QColor separator() { return current().color(QPalette::Mid); }
QString cssColor(const QColor& color) {
    // The alpha is written on the scale of 0 to 255 that Qt style sheets accept, not the 0 to 1 of
    // web pages: secondaryText() ends in 158.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Labels draw their text in the WindowText role. A widget that uses another role for its text,
// such as a button, would not change. The other colours of the widget's palette are kept.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QFont systemFont(qreal pointSize, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A size of 0 or less keeps the system's own size; setPointSizeF() needs a value above 0.
    if (pointSize > 0) font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(qreal pointSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (pointSize > 0) font.setPointSizeF(pointSize);
    return font;
}

QFont monospacedDigitFont(qreal pointSize) {
    // Qt 6.4 cannot switch on tabular figures; the general system fonts already use them.
    return systemFont(pointSize);
}

QFont captionFont(QFont::Weight weight) {
    QFont font = systemFont(0, weight);
    // The size is relative to the system font, so captions follow the user's setting: 10 points
    // become 8.5.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    return font;
}

QColor accent() { return current().color(QPalette::Highlight); }

// The family comes from the system but the size does not: setPixelSize() replaces the point size,
// so these fonts keep to the layout's pixels when the user picks another system font size.
QFont systemFontPx(int pixelSize, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont monospacedFontPx(int pixelSize, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The same font as systemFontPx(), for the reason given in monospacedDigitFont(); the separate
// name marks the places that rely on digits of equal width.
QFont monospacedDigitFontPx(int pixelSize, QFont::Weight weight) { return systemFontPx(pixelSize, weight); }

namespace {
// The text styles below share this choice, so `monospaced` changes the family while size and
// weight stay as given.
QFont styleFont(int pixelSize, QFont::Weight weight, bool monospaced) {
    return monospaced ? monospacedFontPx(pixelSize, weight) : systemFontPx(pixelSize, weight);
}
}  // namespace

QFont caption2Font(QFont::Weight weight, bool monospaced) { return styleFont(10, weight, monospaced); }
QFont captionStyleFont(QFont::Weight weight, bool monospaced) { return styleFont(11, weight, monospaced); }
QFont calloutFont(QFont::Weight weight, bool monospaced) { return styleFont(12, weight, monospaced); }
// This style and title3Font() have no fixed-width form, so they take the system font directly; the
// weight here is not open to callers.
QFont headlineFont() { return systemFontPx(13, QFont::Bold); }
QFont title3Font(QFont::Weight weight) { return systemFontPx(15, weight); }
}  // namespace Palette
