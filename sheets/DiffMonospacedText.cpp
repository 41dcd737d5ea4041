/*
 * Measures, shortens and breaks text for a font whose characters are expected to share one width.
 * The constructor tests that expectation once; each call then tests its text, and when both hold
 * the answer comes from multiplying or dividing by a single advance. Otherwise the call falls back
 * to Qt's slower measuring, so other fonts and scripts still work.
 */
#include "sheets/DiffMonospacedText.h"

#include <QFontInfo>
#include <QTextLayout>
#include <cmath>

namespace {
// Printable ASCII, Latin-1 and Latin Extended-A/B, the ellipsis and the empty-set sign.
bool hasFontAdvance(char16_t unit) {
    return (unit >= 0x20 && unit <= 0x7E) || (unit >= 0xA0 && unit <= 0x24F) || unit == u'…' || unit == u'∅';
}
}  // namespace

DiffMonospacedText::DiffMonospacedText(const QFont& font)
    : font_(font), metrics_(font), advance_(metrics_.horizontalAdvance(QLatin1Char('M'))) {
    // Check the promise rather than trust the font's name.
    fixedPitch_ = QFontInfo(font).fixedPitch() &&
                  metrics_.horizontalAdvance(QStringLiteral("iiii")) == metrics_.horizontalAdvance(QStringLiteral("MMMM"));
}

bool DiffMonospacedText::isUniform(const QString& text) const {
    if (!fixedPitch_) return false;
    for (const QChar c : text) {
        if (!hasFontAdvance(c.unicode())) return false;
    }
    return true;
}

qreal DiffMonospacedText::width(const QString& text) const {
    return isUniform(text) ? advance_ * static_cast<qreal>(text.size()) : metrics_.horizontalAdvance(text);
}

QString DiffMonospacedText::elided(const QString& text, qreal width) const {
    if (!isUniform(text)) return metrics_.elidedText(text, Qt::ElideRight, width);
    if (advance_ * static_cast<qreal>(text.size()) <= width) return text;
    // With a width of 100 and an advance of 8, 12 places fit, so 11 characters are kept and the
    // ellipsis takes the last. A width of fewer than two places gives an empty string.
    const auto kept = static_cast<qsizetype>(std::floor(width / advance_)) - 1;  // one place for "…"
    return kept > 0 ? text.left(kept) + QChar(u'…') : QString();
}

qsizetype DiffMonospacedText::firstLineLength(const QString& text, qreal width) const {
    if (!isUniform(text)) {
        QTextLayout layout(text, font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        layout.endLayout();
        return line.isValid() ? line.textLength() : text.size();
    }
    // At least one character, even when the width is narrower than that.
    const auto perLine = std::max<qsizetype>(static_cast<qsizetype>(std::floor(width / advance_)), 1);
    if (text.size() <= perLine) return text.size();
    // The search starts at perLine itself, so a space just past the last place still counts. With
    // perLine 10, a space at 10 gives 11, the space staying on the first line; one at 4 lies in
    // the first half and the text is cut at 10.
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '), perLine);
    return space >= perLine / 2 ? space + 1 : perLine;
}
