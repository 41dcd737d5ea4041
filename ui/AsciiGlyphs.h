// AsciiGlyphs: the glyphs and advances of the printable ASCII characters in one font, so that
// views painting many short one-line texts (table cells) can measure and draw plain texts as
// glyph runs, without shaping each one. Texts with any other character take the normal path.
//
//     const AsciiGlyphs glyphs(font);
//     if (glyphs.covers(text) && glyphs.width(text) <= room) painter->drawGlyphRun(baseline, glyphs.run(text));
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QStringView>
#include <array>

class AsciiGlyphs {
public:
    explicit AsciiGlyphs(const QFont& font);

    const QFont& font() const { return font_; }
    // Whether every character of `text` is printable ASCII with a glyph in the font.
    bool covers(QStringView text) const;
    // The advance of a covered `text`.
    qreal width(QStringView text) const;
    // How many leading characters of a covered `text` fit in `room`.
    qsizetype fittingLength(QStringView text, qreal room) const;
    // A covered `text` as a glyph run that starts at the origin of its baseline.
    QGlyphRun run(QStringView text) const;

private:
    QFont font_;
    QRawFont rawFont_;                   // the font's raw form for glyph runs
    std::array<quint32, 128> glyphs_{};  // glyph index per character; 0 when missing
    std::array<qreal, 128> advances_{};  // horizontal advance per character
};
