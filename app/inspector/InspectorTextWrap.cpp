/*
 * Lets QTextLayout find the line breaks and copies each line out as a string, so callers can draw
 * them one by one. Empty text still yields one line.
 */
#include "app/inspector/InspectorTextWrap.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace InspectorTextWrap {
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines) {
    const QFontMetricsF metrics(font);
    if (maxLines <= 1) return {metrics.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines 3, the third line receives the whole remaining text, which elidedText
        // leaves unchanged if it fits.
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
}
}  // namespace InspectorTextWrap
