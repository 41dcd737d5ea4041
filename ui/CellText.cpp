// One-line cell texts.
#include "ui/CellText.h"

namespace CellText {
QString oneLine(QString text) {
    // Characters are replaced one for one, so the length and every position in the text stay the
    // same; "\r\n" becomes two spaces.
    for (QChar& c : text) {
        const char16_t unit = c.unicode();
        if (unit == u'\n' || unit == u'\r' || unit == u'\t' || unit == QChar::LineSeparator ||
            unit == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}
}  // namespace CellText
