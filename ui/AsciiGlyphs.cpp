// Glyph tables of the printable ASCII characters, and glyph runs built from them.
#include "ui/AsciiGlyphs.h"

#include <QList>
#include <QPointF>

// If the raw font is invalid, both tables stay zero and covers() turns down each text, so callers
// keep to the normal path.
AsciiGlyphs::AsciiGlyphs(const QFont& font) : font_(font), rawFont_(QRawFont::fromFont(font)) {
    if (!rawFont_.isValid()) return;
    QString printable;
    for (char16_t c = 0x20; c < 0x7F; ++c) printable.append(QChar(c));
    const QList<quint32> indexes = rawFont_.glyphIndexesForString(printable);
    const QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(indexes);
    // Entry i belongs to character 0x20 + i: 'A' (0x41) is filled at i = 33. Both lists are
    // checked, so the shorter one ends the loop.
    for (qsizetype i = 0; i < indexes.size() && i < advances.size(); ++i) {
        glyphs_[static_cast<std::size_t>(0x20 + i)] = indexes[i];
        advances_[static_cast<std::size_t>(0x20 + i)] = advances[i].x();
    }
}

bool AsciiGlyphs::covers(QStringView text) const {
    if (!rawFont_.isValid()) return false;
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        // The range is tested before the look-up, because a unit of 128 or more would index past
        // the table.
        if (unit < 0x20 || unit >= 0x7F || glyphs_[unit] == 0) return false;
    }
    return true;
}

qreal AsciiGlyphs::width(QStringView text) const {
    qreal width = 0;
    // There is no range check here, nor in fittingLength() and run(): covers() must have accepted
    // the text first.
    for (QChar c : text) width += advances_[c.unicode()];
    return width;
}

qsizetype AsciiGlyphs::fittingLength(QStringView text, qreal room) const {
    qreal width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        width += advances_[text[i].unicode()];
        // A text that fills the room exactly still fits. With advances of 7 and a room of 20 the
        // sums are 7, 14 and 21, so the result is 2.
        if (width > room) return i;
    }
    return text.size();
}

QGlyphRun AsciiGlyphs::run(QStringView text) const {
    QList<quint32> glyphs(text.size());
    QList<QPointF> positions(text.size());
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        glyphs[i] = glyphs_[unit];
        // Each glyph sits at the sum of the advances before it, without kerning, so the run is as
        // wide as width() says.
        positions[i] = QPointF(x, 0);
        x += advances_[unit];
    }
    QGlyphRun run;
    run.setRawFont(rawFont_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}
