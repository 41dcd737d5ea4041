// DiffMonospacedText: measures, elides and breaks texts set in a monospaced font by counting
// characters. In such a font every Latin character has the same advance, so the diff list can
// fit a cell value or a row into its width without shaping the text first; texts with other
// characters (and fonts that turn out not to be fixed-pitch) are measured by the font as usual.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

class DiffMonospacedText {
public:
    explicit DiffMonospacedText(const QFont& font);

    const QFont& font() const { return font_; }
    qreal characterWidth() const { return advance_; }
    qreal width(const QString& text) const;
    // `text`, or its start followed by "…", no wider than `width`.
    QString elided(const QString& text, qreal width) const;
    // How many characters of `text` fill a first line of `width`: all that fit, broken after the
    // last space in the line's second half when the text goes on.
    qsizetype firstLineLength(const QString& text, qreal width) const;

private:
    // Whether every character of `text` takes the font's one advance.
    bool isUniform(const QString& text) const;

    QFont font_;
    QFontMetricsF metrics_;
    qreal advance_ = 0;  // the advance of one character
    bool fixedPitch_ = false;
    bool uniformEmptySign_ = false;  // "∅" too takes the one advance (not when a fallback draws it)
};
