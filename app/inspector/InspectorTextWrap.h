// InspectorTextWrap: breaks a text into a bounded number of lines for the inspector's painted
// cards, cutting the last line with an ellipsis when the text goes on.
#pragma once

#include <QFont>
#include <QStringList>

namespace InspectorTextWrap {
// `text` in lines no wider than `width`, at most `maxLines` of them (at least one).
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines);
}  // namespace InspectorTextWrap
