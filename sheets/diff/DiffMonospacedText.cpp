#include "sheets/diff/DiffMonospacedText.h"

#include <QTextLayout>
#include <cmath>

namespace {
// Printable ASCII, Latin-1 and Latin Extended-A/B and the ellipsis.
bool hasFontAdvance(char16_t unit) {
    return (unit >= 0x20 && unit <= 0x7E) || (unit >= 0xA0 && unit <= 0x24F) || unit == u'…';
}
}  // namespace

DiffMonospacedText::DiffMonospacedText(const QFont& font)
    : font_(font), metrics_(font), advance_(metrics_.horizontalAdvance(QLatin1Char('M'))) {
    // Measure rather than trust the font's name or its fixed-pitch flag: some monospaced fonts
    // (Noto Sans Mono among them) do not set the flag, and a fallback font may draw the
    // empty-set sign wider than the letters.
    const auto takesOneAdvance = [this](const QString& sample) {
        return metrics_.horizontalAdvance(sample) == advance_ * static_cast<qreal>(sample.size());
    };
    fixedPitch_ = takesOneAdvance(QStringLiteral("iiiiWWWW……"));
    uniformEmptySign_ = fixedPitch_ && takesOneAdvance(QStringLiteral("∅∅"));
}

bool DiffMonospacedText::isUniform(const QString& text) const {
    if (!fixedPitch_) return false;
    for (const QChar c : text) {
        if (!hasFontAdvance(c.unicode()) && !(c.unicode() == u'∅' && uniformEmptySign_)) return false;
    }
    return true;
}

qreal DiffMonospacedText::width(const QString& text) const {
    return isUniform(text) ? advance_ * static_cast<qreal>(text.size()) : metrics_.horizontalAdvance(text);
}

QString DiffMonospacedText::elided(const QString& text, qreal width) const {
    if (!isUniform(text)) return metrics_.elidedText(text, Qt::ElideRight, width);
    if (advance_ * static_cast<qreal>(text.size()) <= width) return text;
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
    const auto perLine = std::max<qsizetype>(static_cast<qsizetype>(std::floor(width / advance_)), 1);
    if (text.size() <= perLine) return text.size();
    const qsizetype space = text.lastIndexOf(QLatin1Char(' '), perLine);
    return space >= perLine / 2 ? space + 1 : perLine;
}
